#pragma once
// The application's certificate signing: the user's signing certificates
// (the NSS database's keyed certificates and the PKCS#12 files opened in this
// run) and signing PDF bytes with one of them as an embedded CMS signature.
// The core does the PDF, CMS and key work; this decides the order of the
// calls and cancels a prepared session that cannot be finished. It keeps no
// state between calls.
#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "core/signing/signing_calls.h"
#include "core/signing/signing_certificate.h"

namespace folvane::app {

class CertificateSigning {
 public:
  // The process-wide service on the bridge's calls, made on first use.
  static CertificateSigning& instance();
  explicit CertificateSigning(SigningCalls calls);

  // Whether certificate signing can be offered (the store answers).
  bool available() const;
  // The store's signing certificates followed by this run's imports, in the
  // core's order; empty when the store is not available.
  QFuture<QList<SigningCertificate>> systemCertificates() const;
  QFuture<SigningCertificate> fromPfx(const QByteArray& bytes, const QString& password) const;
  // A certificate chosen on the device's host; nothing when none was chosen.
  // Only where the store is not available.
  QFuture<std::optional<SigningCertificate>> chooseDeviceCertificate() const;
  // The signed document. Reason and location are left out when absent.
  QFuture<QByteArray> sign(const QByteArray& pdf, const SigningCertificate& certificate,
                           const std::optional<QString>& reason, const std::optional<QString>& location) const;

 private:
  bool _systemStore() const;
  SigningCertificate _windows(const PdfCertificate& info) const;

  std::shared_ptr<const SigningCalls> _calls;
};

}  // namespace folvane::app
