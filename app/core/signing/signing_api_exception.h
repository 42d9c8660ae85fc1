// The failure of a call to the signing server: a Dutch text for the user and
// the HTTP status, absent when the call failed before any answer.
#pragma once

#include <optional>

#include "core/async/user_error.h"

namespace folvane::app {

class SigningApiException : public UserError {
 public:
  explicit SigningApiException(QString message, std::optional<int> statusCode = std::nullopt)
      : UserError(std::move(message)), statusCode_(statusCode) {}
  QString message() const { return text(); }
  std::optional<int> statusCode() const { return statusCode_; }
  void raise() const override { throw *this; }
  SigningApiException* clone() const override { return new SigningApiException(*this); }

 private:
  std::optional<int> statusCode_;
};

}  // namespace folvane::app
