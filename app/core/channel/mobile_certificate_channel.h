#pragma once
// The application's side of the mobile certificate channel "folvane/android",
// through which a mobile host would load PFX files, offer device certificates
// and sign with them. No program of ours hosts it: on the desktop every call
// fails with MissingImplementationError.
#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace folvane::app {

struct AndroidCertificate {
  QString id;               // the host's alias of a device certificate, or the handle of a loaded PFX
  QList<QByteArray> chain;  // DER certificates, the signer's first; never empty

  // Built from the host's map: "chain" (byte arrays), then "alias", else "handle".
  static AndroidCertificate fromReply(const QVariant& reply);
};

class AndroidBridge {
 public:
  static inline const QString kChannel = QStringLiteral("folvane/android");

  static QFuture<AndroidCertificate> loadPfx(const QByteArray& bytes, const QString& password);
  static QFuture<QByteArray> signWithPfx(const QString& handle, const QByteArray& data, bool ec);
  // Nothing when the user cancelled on the host.
  static QFuture<std::optional<AndroidCertificate>> chooseCertificate();
  static QFuture<QByteArray> signWithDeviceKey(const QString& alias, const QByteArray& data, bool ec);
};

}  // namespace folvane::app
