#pragma once
// A failure of the account service: a Dutch message shown unchanged, and the
// OAuth error code (or "http_" + status) when there is one.
#include <optional>

#include "core/async/user_error.h"

namespace folvane::app {

class AuthException : public UserError {
 public:
  explicit AuthException(QString message, std::optional<QString> code = std::nullopt)
      : UserError(std::move(message)), _code(std::move(code)) {}
  QString message() const { return text(); }
  const std::optional<QString>& code() const { return _code; }
  // The refresh token is no longer accepted: the user must sign in again.
  bool mustSignInAgain() const {
    return _code == QStringLiteral("invalid_grant") || _code == QStringLiteral("interaction_required") ||
           _code == QStringLiteral("login_required");
  }
  void raise() const override { throw *this; }
  AuthException* clone() const override { return new AuthException(*this); }

 private:
  std::optional<QString> _code;
};

// A token request that reached no answer: no connection, or its time limit.
class TransportFailure : public UserError {
 public:
  TransportFailure(QString message, bool timedOut) : UserError(std::move(message)), _timedOut(timedOut) {}
  bool timedOut() const { return _timedOut; }
  void raise() const override { throw *this; }
  TransportFailure* clone() const override { return new TransportFailure(*this); }

 private:
  bool _timedOut;
};

}  // namespace folvane::app
