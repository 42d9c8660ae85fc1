/*
 * Wraps the PFX and device key calls of one method channel in typed futures. Each call goes out by
 * name, and a continuation checks the QVariant that comes back before converting it. When the
 * channel call itself fails, the continuation is skipped and the failure passes to the caller as
 * it is; a reply of the wrong shape becomes a UserError.
 */
#include "core/channel/mobile_certificate_channel.h"

#include <QVariantMap>

#include "core/async/user_error.h"
#include "core/channel/method_channel.h"

namespace folvane::app {
namespace {

UserError malformed() { return UserError(QStringLiteral("Onverwacht antwoord van het certificaatkanaal.")); }

QFuture<QVariant> call(const QString& method, const QVariant& arguments = {}) {
  return MethodChannel(AndroidBridge::kChannel).invokeMethod(method, arguments);
}

QByteArray signatureFrom(const QVariant& reply) {
  if (!reply.isValid() || reply.isNull()) throw UserError(QStringLiteral("Het certificaatkanaal gaf geen handtekening."));
  // The type must match exactly: toByteArray would also convert a string, which would then pass
  // for a signature.
  if (reply.typeId() != QMetaType::QByteArray) throw malformed();
  return reply.toByteArray();
}

QVariantMap signArguments(const QString& key, const QString& value, const QByteArray& data, bool ec) {
  return {{key, value}, {QStringLiteral("data"), data}, {QStringLiteral("ec"), ec}};
}

}  // namespace

AndroidCertificate AndroidCertificate::fromReply(const QVariant& reply) {
  if (!reply.isValid() || reply.isNull()) throw UserError(QStringLiteral("Het certificaatkanaal gaf geen certificaat."));
  if (reply.typeId() != QMetaType::QVariantMap) throw malformed();
  const QVariantMap map = reply.toMap();
  AndroidCertificate certificate;
  const QVariant chain = map.value(QStringLiteral("chain"));
  // An absent or null chain is left to the empty check below, which reports a missing chain; a
  // value of another type is malformed.
  if (chain.isValid() && !chain.isNull()) {
    if (chain.typeId() != QMetaType::QVariantList) throw malformed();
    for (const QVariant& element : chain.toList()) {
      if (element.typeId() != QMetaType::QByteArray) throw malformed();
      certificate.chain.append(element.toByteArray());
    }
  }
  if (certificate.chain.isEmpty()) throw UserError(QStringLiteral("Het certificaat heeft geen certificaatketen."));
  // The alias wins as soon as its key is present, even with a value of the wrong type: an alias of
  // 5 beside a handle "h" throws and does not fall back to the handle.
  const QVariant id = map.contains(QStringLiteral("alias")) ? map.value(QStringLiteral("alias"))
                                                           : map.value(QStringLiteral("handle"));
  if (id.typeId() != QMetaType::QString) throw malformed();
  certificate.id = id.toString();
  return certificate;
}

QFuture<AndroidCertificate> AndroidBridge::loadPfx(const QByteArray& bytes, const QString& password) {
  return call(QStringLiteral("pfxLoad"), QVariantMap{{QStringLiteral("bytes"), bytes}, {QStringLiteral("password"), password}})
      .then(AndroidCertificate::fromReply);
}

QFuture<QByteArray> AndroidBridge::signWithPfx(const QString& handle, const QByteArray& data, bool ec) {
  return call(QStringLiteral("pfxSign"), signArguments(QStringLiteral("handle"), handle, data, ec)).then(signatureFrom);
}

QFuture<std::optional<AndroidCertificate>> AndroidBridge::chooseCertificate() {
  return call(QStringLiteral("certChoose")).then([](const QVariant& reply) -> std::optional<AndroidCertificate> {
    // Null is a valid outcome here, so it must be caught before fromReply, which throws on it.
    if (!reply.isValid() || reply.isNull()) return std::nullopt;
    return AndroidCertificate::fromReply(reply);
  });
}

QFuture<QByteArray> AndroidBridge::signWithDeviceKey(const QString& alias, const QByteArray& data, bool ec) {
  return call(QStringLiteral("certSign"), signArguments(QStringLiteral("alias"), alias, data, ec)).then(signatureFrom);
}

}  // namespace folvane::app
