#pragma once
// A certificate the application can sign with: its description from the core
// and two actions, fetching its chain and signing what the core prepared.
// Its validity is worked out on every use from the signing clock, which
// tests can set.
#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <functional>

#include "bridge/records.h"

namespace folvane::app {

// The time the validity getters compare with; the system's clock unless a
// test set another.
class SigningClock {
 public:
  static QDateTime now();
  // Null restores the system's clock.
  static void set(std::function<QDateTime()> clock);
};

class SigningCertificate {
 public:
  using ChainAction = std::function<QFuture<QList<QByteArray>>()>;
  using SignAction = std::function<QFuture<QByteArray>(const PdfSignRequest&)>;

  SigningCertificate() = default;
  SigningCertificate(PdfCertificate info, ChainAction chain, SignAction sign);

  const PdfCertificate& info() const { return _info; }
  QString id() const;
  QString name() const;
  QString issuer() const;
  // The name, or "(naamloos certificaat)" when the certificate has none.
  QString displayName() const;

  // The period of validity, in local time.
  QDateTime validFrom() const;
  QDateTime validUntil() const;
  bool expired() const;
  bool notYetValid() const;
  // Valid now and meant for signatures.
  bool usable() const;

  // DER certificates, the signer's first.
  QFuture<QList<QByteArray>> chain() const;
  // The raw signature of what the core prepared.
  QFuture<QByteArray> sign(const PdfSignRequest& request) const;

 private:
  PdfCertificate _info;
  ChainAction _chain;
  SignAction _sign;
};

}  // namespace folvane::app
