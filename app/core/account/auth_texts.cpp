/*
 * Turns random bytes and hashes into URL-ready text, decodes a token's payload and words sign-in
 * errors in Dutch. The functions keep no state; the first two share base64Url. A sign-in uses text
 * from randomUrlText as its verifier, passes that to pkceChallenge, and later reads the ID token
 * with jwtClaims.
 */
#include "core/account/auth_texts.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <stdexcept>

namespace folvane::app {
namespace {

QString base64Url(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

QString randomUrlText(int bytes) {
  QByteArray random(bytes, Qt::Uninitialized);
  // The array starts uninitialised, so a result other than 1 has to throw before its bytes are
  // used. On success 48 bytes become 64 characters.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(random.data()), bytes) != 1) {
    throw std::runtime_error("geen veilige willekeurige bytes");
  }
  return base64Url(random);
}

QString pkceChallenge(const QString& verifier) {
  const QByteArray ascii = verifier.toLatin1();
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(ascii.constData()), size_t(ascii.size()), digest);
  return base64Url(QByteArray(reinterpret_cast<const char*>(digest), SHA256_DIGEST_LENGTH));
}

std::optional<QJsonObject> jwtClaims(const QString& token) {
  const QStringList parts = token.split(u'.');
  if (parts.size() != 3) return std::nullopt;
  // toLatin1 turns characters outside Latin-1 into '?', which the alphabet check below refuses.
  const QByteArray encoded = parts[1].toLatin1();
  for (const char c : encoded) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '=';
    if (!ok) return std::nullopt;
  }
  // Four characters carry three bytes, so a remainder of one, as with 5 characters, leaves 6 bits
  // that make no whole byte.
  if (encoded.size() % 4 == 1) return std::nullopt;
  const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64UrlEncoding |
                                                                   QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  // fromUtf8 replaces malformed bytes with U+FFFD, so encoding the text again no longer gives the
  // same bytes.
  const QString text = QString::fromUtf8(*decoded);
  if (text.toUtf8() != *decoded) return std::nullopt;  // not UTF-8
  QJsonParseError error{};
  const QJsonDocument json = QJsonDocument::fromJson(*decoded, &error);
  if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
  return json.object();
}

QString describeAuthError(const QString& error, const QString& description) {
  if (description.contains(QStringLiteral("AADSTS50105"))) {
    return QStringLiteral("Je account is niet toegewezen aan Folvane. Vraag je beheerder om je toe te voegen.");
  }
  if (description.contains(QStringLiteral("AADSTS65001")) || description.contains(QStringLiteral("AADSTS90094"))) {
    return QStringLiteral(
        "Je organisatie heeft Folvane nog niet toegestaan. Vraag je beheerder om toestemming te geven.");
  }
  if (description.contains(QStringLiteral("AADSTS53003"))) {
    return QStringLiteral("Aanmelden geblokkeerd door het beleid van je organisatie (voorwaardelijke toegang).");
  }
  QString message = QStringLiteral("Aanmelden mislukt (") + error + u')';
  // The cut falls at the earliest CR or LF: error "x" with description "Foo\r\nBar" gives
  // "Aanmelden mislukt (x): Foo".
  qsizetype cut = description.size();
  for (const QChar c : {QChar(u'\r'), QChar(u'\n')}) {
    const qsizetype at = description.indexOf(c);
    if (at >= 0 && at < cut) cut = at;
  }
  const QString firstLine = description.left(cut).trimmed();
  if (!firstLine.isEmpty()) message += QStringLiteral(": ") + firstLine;
  return message;
}

}  // namespace folvane::app
