/*
 * Joins two presence checks into one, preferring the fingerprint and falling back to the polkit
 * password. A request first asks whether the fingerprint is available and then goes to one of the
 * two; a fingerprint request that fails or answers no is not repeated with the password.
 */
#include "core/signatures/platform_presence.h"

#include <QDebug>

#include "core/async/failure_text.h"
#include "core/signatures/fprint_presence.h"
#include "core/signatures/polkit_presence.h"

namespace folvane::app {

PlatformPresence::PlatformPresence(std::shared_ptr<UserPresence> fingerprint, std::shared_ptr<PolkitPresence> password)
    : _fingerprint(std::move(fingerprint)), _password(std::move(password)) {}

// The empty deleters keep these shared pointers from destroying the program-wide objects they
// point to.
std::shared_ptr<PlatformPresence> PlatformPresence::program() {
  // Both checks live for the process.
  return std::make_shared<PlatformPresence>(
      std::shared_ptr<UserPresence>(&FprintPresence::program(), [](UserPresence*) {}),
      std::shared_ptr<PolkitPresence>(&PolkitPresence::program(), [](PolkitPresence*) {}));
}

QFuture<bool> PlatformPresence::available() { return availableSteps(); }

Async<bool> PlatformPresence::fingerprintAvailable() {
  // The local copy keeps the check alive while the coroutine is suspended.
  std::shared_ptr<UserPresence> fingerprint = _fingerprint;
  try {
    co_return co_await fingerprint->available();
  } catch (...) {
    // A reader that fails to answer leaves the password.
    qDebug().noquote() << QStringLiteral("vingerafdruk: ") + failureText(std::current_exception());
  }
  co_return false;
}

Async<bool> PlatformPresence::availableSteps() {
  if (co_await fingerprintAvailable()) co_return true;
  std::shared_ptr<PolkitPresence> password = _password;
  co_return co_await password->available();
}

QFuture<bool> PlatformPresence::request(const QString& reason) { return requestSteps(reason); }

// The reason is taken by value because a reference could dangle once the coroutine suspends. Both
// checks are copied before the first co_await, so the steps after it read no members.
Async<bool> PlatformPresence::requestSteps(QString reason) {
  std::shared_ptr<UserPresence> fingerprint = _fingerprint;
  std::shared_ptr<PolkitPresence> password = _password;
  if (co_await fingerprintAvailable()) co_return co_await fingerprint->request(reason);
  co_return co_await password->request(reason);
}

QString PlatformPresence::setUpText() const {
  // Reflects the last polkit question, not a fresh one; the default covers a missing authority and
  // also the state before anything was found missing.
  switch (_password->missing()) {
    case PolkitPresence::Missing::action:
      return QStringLiteral("Installeer de polkit-actie van Folvane (sudo scripts/install-polkit-action) of stel een "
                            "vingerafdruk in om je handtekeningen te gebruiken.");
    case PolkitPresence::Missing::agent:
      return QStringLiteral("Start een polkit-agent (de wachtwoordvraag van je bureaublad) of stel een vingerafdruk "
                            "in om je handtekeningen te gebruiken.");
    default:
      return QStringLiteral("Stel een vingerafdruk in of installeer polkit (pakket polkitd) om je handtekeningen te "
                            "gebruiken.");
  }
}

}  // namespace folvane::app
