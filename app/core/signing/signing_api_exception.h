#pragma once
// The one error of the signing-server client: a Dutch text for the user and
// the HTTP status of the answer, or none when no answer came.
#include <optional>

#include "core/async/user_error.h"

namespace folvane::app {

class SigningApiException : public UserError {
 public:
  explicit SigningApiException(QString message, std::optional<int> statusCode = std::nullopt)
      : UserError(std::move(message)), _statusCode(statusCode) {}
  QString message() const { return text(); }
  std::optional<int> statusCode() const { return _statusCode; }
  void raise() const override { throw *this; }
  SigningApiException* clone() const override { return new SigningApiException(*this); }

 private:
  std::optional<int> _statusCode;
};

}  // namespace folvane::app
