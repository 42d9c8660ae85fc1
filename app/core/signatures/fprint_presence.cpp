/*
 * Asks the fingerprint daemon over D-Bus for a yes or no about the user, in coroutines that await
 * each reply. A request looks up the reader, claims it, subscribes to its status signal, starts
 * the verification and waits on a promise that a signal or cancel() settles. That promise, held in
 * _answer, also marks the prompt as showing, and new requests are refused while it is set. Once
 * verification has been tried, the same clean-up follows an answer and a failure.
 */
#include "core/signatures/fprint_presence.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include "core/async/user_error.h"

namespace folvane::app {

namespace {

const QString kManagerPath = QStringLiteral("/net/reactivated/Fprint/Manager");
const QString kManager = QStringLiteral("net.reactivated.Fprint.Manager");
const QString kDevice = QStringLiteral("net.reactivated.Fprint.Device");
const QString kErrorPrefix = QStringLiteral("net.reactivated.Fprint.Error.");

using Kind = UserPresenceError::Kind;

// A failed answer of the daemon as the error kind it stands for.
UserPresenceError errorOf(const QDBusMessage& reply) {
  const QString name = reply.errorName();
  const QString text = name + QStringLiteral(": ") + reply.errorMessage();
  if (name == kErrorPrefix + QStringLiteral("NoEnrolledPrints")) return {Kind::notEnrolled, text};
  // A daemon that is not on the bus counts the same as a missing reader.
  if (name == kErrorPrefix + QStringLiteral("NoSuchDevice") ||
      name == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
      name == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
    return {Kind::noHardware, text};
  return {Kind::other, text};
}

// The kinds that availability reports as a plain no; other failures reach the caller as
// exceptions.
bool unreachable(const UserPresenceError& e) {
  return e.kind() == Kind::noHardware || e.kind() == Kind::notEnrolled;
}

}  // namespace

FprintPresence::FprintPresence(QString busAddress, QObject* parent, Offer offer)
    : QObject(parent), _bus(std::move(busAddress), offer, errorOf) {}

FprintPresence& FprintPresence::program() {
  static FprintPresence* presence = new FprintPresence({}, nullptr, Offer::whenHosted);
  return *presence;
}

QFuture<QDBusMessage> FprintPresence::call(const QString& path, const QString& interface, const QString& method,
                                           const QList<QVariant>& args) {
  QDBusMessage message = QDBusMessage::createMethodCall(service(), path, interface, method);
  message.setArguments(args);
  return _bus.call(this, message);
}

Async<QString> FprintPresence::defaultDevice() {
  const QDBusMessage reply = co_await call(kManagerPath, kManager, QStringLiteral("GetDefaultDevice"));
  // A reply without arguments gives an invalid QVariant here, which ends as an empty path;
  // availableSteps reads that as no reader.
  const QVariant path = reply.arguments().value(0);
  if (path.canConvert<QDBusObjectPath>()) co_return path.value<QDBusObjectPath>().path();
  co_return path.toString();
}

QFuture<bool> FprintPresence::available() { return availableSteps(); }

Async<bool> FprintPresence::availableSteps() {
  try {
    const QString device = co_await defaultDevice();
    if (device.isEmpty()) co_return false;
    const QList<QVariant> anyUser{QString()};
    const QDBusMessage fingers = co_await call(device, kDevice, QStringLiteral("ListEnrolledFingers"), anyUser);
    co_return !fingers.arguments().value(0).toStringList().isEmpty();
  } catch (const UserPresenceError& e) {
    if (unreachable(e)) co_return false;
    throw;
  }
}

QFuture<bool> FprintPresence::request(const QString& reason) {
  if (_answer) return refusedWith<bool>(UserPresenceError(Kind::other, QStringLiteral("er loopt al een controle")));
  return requestSteps(reason);
}

Async<bool> FprintPresence::requestSteps(QString reason) {
  const QString device = co_await defaultDevice();
  const QList<QVariant> anyUser{QString()};
  // The claim comes before the prompt: if it fails, the exception leaves through the returned
  // future and no prompt was shown.
  co_await call(device, kDevice, QStringLiteral("Claim"), anyUser);
  _device = device;
  SharedPromise<bool> answer;
  // This copy lets onVerifyStatus and cancel() settle the promise that is awaited below.
  _answer = answer;
  _reason = reason;
  // Subscribing before VerifyStart keeps a status that comes at once from being missed.
  _bus.connection().connect(service(), device, kDevice, QStringLiteral("VerifyStatus"), this,
                SLOT(onVerifyStatus(QString,bool)));
  emit promptChanged();
  // C++ forbids co_await inside a catch handler, so the exception is kept here and rethrown after
  // the awaited clean-up.
  std::exception_ptr failure;
  bool yes = false;
  try {
    const QList<QVariant> anyFinger{QStringLiteral("any")};
    co_await call(device, kDevice, QStringLiteral("VerifyStart"), anyFinger);
    yes = co_await answer.future();
  } catch (...) {
    failure = std::current_exception();
  }
  // The reader goes back whatever the answer was.
  _bus.connection().disconnect(service(), device, kDevice, QStringLiteral("VerifyStatus"), this,
                   SLOT(onVerifyStatus(QString,bool)));
  // Clearing the prompt before the last two calls closes it without waiting for the daemon, and a
  // late cancel() then finds no answer to settle.
  finishPrompt();
  // An error from VerifyStop is dropped so that Release is still sent and the verification's own
  // outcome is what the caller gets.
  try {
    co_await call(device, kDevice, QStringLiteral("VerifyStop"));
  } catch (...) {
  }
  try {
    co_await call(device, kDevice, QStringLiteral("Release"));
  } catch (...) {
  }
  if (failure) std::rethrow_exception(failure);
  co_return yes;
}

void FprintPresence::onVerifyStatus(const QString& result, bool done) {
  // A status can still arrive when no prompt is open; it has nothing to settle.
  if (!_answer) return;
  if (result == QStringLiteral("verify-match")) return _answer->resolve(true);
  if (result == QStringLiteral("verify-no-match")) return _answer->resolve(false);
  if (result == QStringLiteral("verify-disconnected"))
    return _answer->fail(UserPresenceError(Kind::noHardware, QStringLiteral("vingerafdruklezer losgekoppeld")));
  // A final status not named above ends the wait as an error. With done false, as for a retry
  // status, the promise stays open.
  if (done) _answer->fail(UserPresenceError(Kind::other, QStringLiteral("vingerafdruk: ") + result));
  // Any other status asks the user to try again; the reader keeps waiting.
}

// Only settles the promise; requestSteps then resumes, stops the verification and releases the
// reader itself.
void FprintPresence::cancel() {
  if (_answer) _answer->resolve(false);
}

// Both properties share one notify signal, so the answer and the reason are cleared before it is
// emitted.
void FprintPresence::finishPrompt() {
  if (!_answer) return;
  _answer.reset();
  _reason.clear();
  emit promptChanged();
}

}  // namespace folvane::app
