#pragma once
// Helpers of the sign-in: random texts, the PKCE challenge, reading a JWT's
// claims, and the Dutch text for an identity-platform error.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace folvane::app {

// `bytes` bytes from the secure random source, base64url without "=".
QString randomUrlText(int bytes);
// base64url(SHA-256(ASCII of the verifier)) without "=".
QString pkceChallenge(const QString& verifier);
// The payload of a JWT as a JSON object (its signature is not checked), or
// none when it is not three parts or does not decode.
std::optional<QJsonObject> jwtClaims(const QString& token);
// The message for an OAuth error and its description (empty when absent).
QString describeAuthError(const QString& error, const QString& description);

}  // namespace folvane::app
