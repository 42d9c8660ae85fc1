/*
 * Turns the platform's presence check into a time-limited unlock. confirm() answers from the
 * running deadline first, then from the question already open in _pending, and only then starts a
 * new one. A yes sets _deadline, which unlocked() compares with the clock and lock() clears.
 * Failures of the check end as a SignerAuthResult, so callers handle one set of outcomes.
 */
#include "core/signatures/signer_auth.h"

#include <QDebug>

#include "core/async/failure_text.h"
#include "core/signatures/platform_presence.h"
#include "core/signatures/user_presence.h"

namespace folvane::app {

namespace {

// The program's check: fingerprint, else password.
std::shared_ptr<UserPresence> programPresence() { return PlatformPresence::program(); }

}  // namespace

SignerAuth::SignerAuth(std::shared_ptr<UserPresence> presence, Clock clock, QObject* parent)
    : QObject(parent), _presence(std::move(presence)), _clock(std::move(clock)) {}

SignerAuth& SignerAuth::instance() {
  static SignerAuth* auth = new SignerAuth(programPresence());
  return *auth;
}

void SignerAuth::setInstancePresence(std::shared_ptr<UserPresence> presence) {
  // Null brings back the program's own check, since askSteps() and resultText() use _presence
  // without testing it.
  instance().setPresence(presence ? std::move(presence) : programPresence());
}

QString SignerAuth::resultText(SignerAuthResult result) const {
  switch (result) {
    case SignerAuthResult::notSetUp:
      return _presence->setUpText();
    case SignerAuthResult::lockedOut:
      return QStringLiteral("Te vaak mislukt. Probeer het later opnieuw.");
    default:
      return {};
  }
}

// No timer is involved: the clock is read at each call. After a yes at 10:00:00 this holds through
// 10:01:59 and is false from 10:02:00.
bool SignerAuth::unlocked() const { return _deadline && _clock() < *_deadline; }

QFuture<SignerAuthResult> SignerAuth::confirm(const QString& reason) {
  if (unlocked()) return readyFuture(SignerAuthResult::ok);
  if (_pending) return *_pending;
  // confirmSteps() clears _pending before it finishes. Storing a future that is already finished
  // would hand its old result to later callers.
  QFuture<SignerAuthResult> future = confirmSteps(reason).future();
  // The question may have been answered at once.
  if (!future.isFinished()) _pending = future;
  return future;
}

Async<SignerAuthResult> SignerAuth::confirmSteps(QString reason) {
  const SignerAuthResult result = co_await ask(reason);
  _pending.reset();
  if (result == SignerAuthResult::ok) {
    _deadline = _clock().addSecs(kUnlockSeconds);
    emit changed();
  }
  co_return result;
}

QFuture<SignerAuthResult> SignerAuth::ask(const QString& reason) { return askSteps(reason); }

Async<SignerAuthResult> SignerAuth::askSteps(QString reason) {
  // This copy keeps the check alive across the waits when setPresence() replaces it meanwhile.
  std::shared_ptr<UserPresence> presence = _presence;
  try {
    if (!(co_await presence->available())) co_return SignerAuthResult::notSetUp;
    const bool yes = co_await presence->request(reason);
    co_return yes ? SignerAuthResult::ok : SignerAuthResult::cancelled;
  } catch (const UserPresenceError& e) {
    qDebug().noquote() << QStringLiteral("controle handtekening: ") + e.text();
    switch (e.kind()) {
      case UserPresenceError::Kind::noCredential:
      case UserPresenceError::Kind::notEnrolled:
      case UserPresenceError::Kind::noHardware:
        co_return SignerAuthResult::notSetUp;
      case UserPresenceError::Kind::lockedOut:
      case UserPresenceError::Kind::biometricLockedOut:
        co_return SignerAuthResult::lockedOut;
      // Kind::other ends like a cancel, for which resultText() gives no text.
      default:
        co_return SignerAuthResult::cancelled;
    }
  } catch (...) {
    qDebug().noquote() << QStringLiteral("controle handtekening: ") + failureText(std::current_exception());
  }
  co_return SignerAuthResult::cancelled;
}

void SignerAuth::lock() {
  // A deadline that ran out is still set, so changed() goes out then too.
  if (!_deadline) return;
  _deadline.reset();
  emit changed();
}

}  // namespace folvane::app
