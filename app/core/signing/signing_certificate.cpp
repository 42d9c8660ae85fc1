/*
 * Joins a certificate's description to the two functions that fetch its chain and sign with it,
 * and judges its validity period against a clock shared by the whole process. The getters convert
 * the description on each call; `chain` and `sign` only forward to the functions given at
 * construction, so on a default-constructed certificate they throw std::bad_function_call.
 */
#include "core/signing/signing_certificate.h"

#include <mutex>

namespace folvane::app {
namespace {

// Built on first use, so static initialisers elsewhere can already ask for the time.
std::mutex& clockMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<QDateTime()>& clockSlot() {
  static std::function<QDateTime()> clock;
  return clock;
}

QDateTime fromUnixSeconds(qint64 seconds) {
  return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC).toLocalTime();
}

}  // namespace

QDateTime SigningClock::now() {
  // The clock runs with the lock held, so it must not call SigningClock itself: std::mutex is not
  // recursive.
  std::lock_guard lock(clockMutex());
  return clockSlot() ? clockSlot()() : QDateTime::currentDateTime();
}

void SigningClock::set(std::function<QDateTime()> clock) {
  std::lock_guard lock(clockMutex());
  clockSlot() = std::move(clock);
}

SigningCertificate::SigningCertificate(PdfCertificate info, ChainAction chain, SignAction sign)
    : _info(std::move(info)), _chain(std::move(chain)), _sign(std::move(sign)) {}

QString SigningCertificate::id() const { return QString::fromStdString(_info.id); }
QString SigningCertificate::name() const { return QString::fromStdString(_info.name); }
QString SigningCertificate::issuer() const { return QString::fromStdString(_info.issuer); }

QString SigningCertificate::displayName() const {
  const QString n = name();
  return n.isEmpty() ? QStringLiteral("(naamloos certificaat)") : n;
}

QDateTime SigningCertificate::validFrom() const { return fromUnixSeconds(_info.validFrom); }
QDateTime SigningCertificate::validUntil() const { return fromUnixSeconds(_info.validUntil); }

// Both bounds count as valid: at exactly `validUntil` the certificate has not expired yet.
bool SigningCertificate::expired() const { return SigningClock::now() > validUntil(); }
bool SigningCertificate::notYetValid() const { return SigningClock::now() < validFrom(); }
bool SigningCertificate::usable() const { return !expired() && !notYetValid() && _info.canSign; }

QFuture<QList<QByteArray>> SigningCertificate::chain() const { return _chain(); }
QFuture<QByteArray> SigningCertificate::sign(const PdfSignRequest& request) const { return _sign(request); }

}  // namespace folvane::app
