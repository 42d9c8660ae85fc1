/*
 * Turns the bytes of a signed update manifest into an offer, or throws a format error. The
 * envelope is parsed and its two base64 members decoded, then the signature is checked over the
 * decoded payload bytes. Only after that is the payload parsed as JSON, so no field of it is read
 * before the signature holds. The member readers throw on a missing or mistyped member, which lets
 * verifyManifest read straight through.
 */
#include "core/updates/app_update.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "core/updates/ed25519_signature.h"
#include "core/updates/strict_base64.h"
#include "core/updates/update_error.h"

namespace folvane::app {
namespace {

QJsonObject parseObject(const QByteArray& bytes, const QString& what) {
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    throw formatError(what + QStringLiteral(" is geen geldige JSON: ") + parseError.errorString() +
                      QStringLiteral(" (positie ") + QString::number(parseError.offset) + u')');
  }
  if (!doc.isObject()) throw formatError(what + QStringLiteral(" is geen JSON-object."));
  return doc.object();
}

UpdateError wrongType(const QString& member) {
  return formatError(u'"' + member + QStringLiteral("\" heeft een verkeerd type."));
}

// A missing member reads as undefined, which is no string, so it fails with the same text as one
// of the wrong type.
QString stringMember(const QJsonObject& object, const QString& member) {
  const QJsonValue value = object.value(member);
  if (!value.isString()) throw wrongType(member);
  return value.toString();
}

// A JSON integer: a number written without fraction or exponent that fits
// 64 bits (the reader keeps those apart from other numbers).
qint64 integerMember(const QJsonObject& object, const QString& member) {
  const QJsonValue value = object.value(member);
  // isDouble holds for any JSON number; the variant's type singles out those kept as 64-bit
  // integers, so toInteger gives the exact value and not its default.
  if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong) throw wrongType(member);
  return value.toInteger();
}

QByteArray base64Member(const QJsonObject& object, const QString& member) {
  const auto bytes = decodeStrictBase64(stringMember(object, member).toLatin1());
  if (!bytes) throw formatError(u'"' + member + QStringLiteral("\" is geen geldige base64-tekst."));
  return *bytes;
}

// Upper case is refused because the service compares this text as it stands with the digest of the
// downloaded file.
bool isLowerHex64(const QString& text) {
  if (text.size() != 64) return false;
  for (QChar c : text) {
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

}  // namespace

void requireHttps(const QUrl& address) {
  if (!address.isValid() || address.scheme() != QLatin1String("https") || address.host().isEmpty() ||
      !address.userInfo().isEmpty() || address.hasFragment()) {
    throw formatError(QStringLiteral("Updates vereisen een HTTPS-adres."));
  }
}

std::optional<AppUpdate> verifyManifest(const QByteArray& bytes, const QString& key, const QString& platform) {
  const QJsonObject envelope = parseObject(bytes, QStringLiteral("Updatebericht"));
  const QByteArray payload = base64Member(envelope, QStringLiteral("payload"));
  const QByteArray signature = base64Member(envelope, QStringLiteral("signature"));
  const auto publicKey = decodeStrictBase64(key.toLatin1());
  if (!publicKey) throw formatError(QStringLiteral("De updatesleutel is geen geldige base64-tekst."));
  if (!ed25519Verifies(*publicKey, signature, payload)) {
    throw formatError(QStringLiteral("De update is niet ondertekend door Folvane."));
  }

  const QJsonObject inner = parseObject(payload, QStringLiteral("Inhoud van het updatebericht"));
  const QJsonValue schema = inner.value(QStringLiteral("schema"));
  if (!schema.isDouble() || schema.toDouble() != 1 || inner.value(QStringLiteral("product")) != QJsonValue(QStringLiteral("folvane"))) {
    throw formatError(QStringLiteral("Onbekend updatebericht."));
  }
  // Read before the platform is looked up, so a malformed version fails the whole manifest even
  // when it has no release for this platform.
  AppVersion version(stringMember(inner, QStringLiteral("version")), integerMember(inner, QStringLiteral("build")));

  const QJsonValue platforms = inner.value(QStringLiteral("platforms"));
  if (!platforms.isObject()) throw wrongType(QStringLiteral("platforms"));
  const QJsonValue release = platforms.toObject().value(platform);
  // A missing or null entry is a normal answer, not an error; any other value that is not an
  // object is one.
  if (release.isUndefined() || release.isNull()) return std::nullopt;
  if (!release.isObject()) throw wrongType(platform);
  const QJsonObject download = release.toObject();

  const QUrl url(stringMember(download, QStringLiteral("url")), QUrl::StrictMode);
  requireHttps(url);
  const QString sha256 = stringMember(download, QStringLiteral("sha256"));
  const qint64 size = integerMember(download, QStringLiteral("size"));
  // The lower bound matters to the service, which divides by the size for its progress. The upper
  // bound is inclusive: 2147483648 passes and 2147483649 fails.
  if (!isLowerHex64(sha256) || size <= 0 || size > kMaxInstallerSize) {
    throw formatError(QStringLiteral("Ongeldige downloadgegevens."));
  }

  const QJsonValue notes = inner.value(QStringLiteral("notes"));
  if (!notes.isUndefined() && !notes.isNull() && !notes.isString()) throw wrongType(QStringLiteral("notes"));
  // Missing or null notes become an empty string here, since toString gives that for a value that
  // is no string.
  return AppUpdate{std::move(version), url, sha256, size, notes.toString()};
}

}  // namespace folvane::app
