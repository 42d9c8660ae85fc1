#pragma once
// The identity platform's answer to a token request, and how its bytes are
// read.
#include <QByteArray>
#include <QString>
#include <optional>

namespace folvane::app {

struct TokenResponse {
  QString accessToken;
  qint64 expiresAt = 0;  // microseconds since the epoch
  std::optional<QString> refreshToken;
  std::optional<QString> idToken;
};

// Reads a token endpoint's answer (HTTP status and body) at time `now`;
// throws AuthException for an error answer or one that is not a JSON object.
TokenResponse readTokenAnswer(int status, const QByteArray& body, qint64 now);

}  // namespace folvane::app
