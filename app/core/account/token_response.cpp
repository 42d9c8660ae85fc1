/*
 * Turns a token endpoint's raw answer into tokens with an absolute expiry time, or throws an
 * AuthException. A body that is no JSON object is refused first; then status 200 with an access
 * token counts as success, and the rest is read as an error answer.
 */
#include "core/account/token_response.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

#include "core/account/auth_exception.h"
#include "core/account/auth_texts.h"
#include "core/account/micro_clock.h"

namespace folvane::app {
namespace {

std::optional<QString> optionalText(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// "expires_in" as a whole number of seconds: a number, or a text of digits.
std::optional<qint64> wholeSeconds(const QJsonValue& value) {
  if (value.isDouble()) {
    const double d = value.toDouble();
    // Fractions are refused, and the bound keeps both the cast and the later conversion in range:
    // 1e12 seconds times 1,000,000 is 1e18 microseconds, below the qint64 limit of about 9.2e18.
    if (std::trunc(d) != d || std::abs(d) > 1e12) return std::nullopt;
    return qint64(d);
  }
  if (value.isString()) {
    bool ok = false;
    const qint64 n = value.toString().trimmed().toLongLong(&ok);
    if (ok && std::abs(n) <= qint64(1e12)) return n;
  }
  return std::nullopt;
}

}  // namespace

TokenResponse readTokenAnswer(int status, const QByteArray& body, qint64 now) {
  QJsonParseError error{};
  const QJsonDocument json = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) {
    throw AuthException(QStringLiteral("Onverwacht antwoord van Microsoft (HTTP %1).").arg(status));
  }
  const QJsonObject object = json.object();
  const QJsonValue access = object.value(QStringLiteral("access_token"));
  if (status == 200 && !access.isUndefined() && !access.isNull()) {
    TokenResponse response;
    response.accessToken = access.isString() ? access.toString() : access.toVariant().toString();
    // A lifetime that is missing or unreadable, such as 3600.5, counts as 3600 seconds. With 3599
    // the expiry is now plus 3,599,000,000 microseconds.
    const qint64 seconds = wholeSeconds(object.value(QStringLiteral("expires_in"))).value_or(3600);
    response.expiresAt = now + seconds * kMicrosPerSecond;
    response.refreshToken = optionalText(object, QStringLiteral("refresh_token"));
    response.idToken = optionalText(object, QStringLiteral("id_token"));
    return response;
  }
  const QJsonValue errorValue = object.value(QStringLiteral("error"));
  // Without an error field the status stands in as the code, so a 200 answer lacking both token
  // and error gives "http_200".
  const QString code = errorValue.isUndefined() || errorValue.isNull() ? QStringLiteral("http_%1").arg(status)
                                                                      : errorValue.toVariant().toString();
  const QJsonValue description = object.value(QStringLiteral("error_description"));
  throw AuthException(describeAuthError(code, description.isString() ? description.toString() : QString()), code);
}

}  // namespace folvane::app
