/*
 * Sends D-Bus calls for the presence checks and gives each reply as a future. A call must pass the
 * hosting test and have a connection before it is sent; error replies go through the owner's
 * errorOf, so each check gives them its own meaning.
 */
#include "core/signatures/presence_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QUuid>
#include <limits>

#include "core/async/shared_promise.h"
#include "core/signatures/presence_host.h"

namespace folvane::app {

PresenceBus::PresenceBus(QString address, Offer offer, ErrorOf errorOf)
    : _address(std::move(address)), _offer(offer), _errorOf(std::move(errorOf)) {}

PresenceBus::~PresenceBus() {
  // Only a connection opened here by name is closed; the system bus is shared by the process.
  if (!_connectionName.isEmpty()) QDBusConnection::disconnectFromBus(_connectionName);
}

QDBusConnection PresenceBus::connection() {
  if (_address.isEmpty()) return QDBusConnection::systemBus();
  if (_connectionName.isEmpty()) {
    // Qt keeps connections in a process-wide table by name, so a unique name keeps two instances
    // apart.
    _connectionName = QStringLiteral("folvane-presence-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDBusConnection::connectToBus(_address, _connectionName);
  }
  return QDBusConnection(_connectionName);
}

QFuture<QDBusMessage> PresenceBus::call(QObject* context, QDBusMessage message, int timeoutMs) {
  using Kind = UserPresenceError::Kind;
  SharedPromise<QDBusMessage> answer;
  if (_offer == Offer::whenHosted && !presence::hosted()) {
    answer.fail(UserPresenceError(Kind::noHardware, QStringLiteral("het programma biedt deze controle niet")));
    return answer.future();
  }
  QDBusConnection bus = connection();
  if (!bus.isConnected()) {
    // Reported as noHardware, which the checks' availability steps turn into a no.
    answer.fail(UserPresenceError(Kind::noHardware, QStringLiteral("geen verbinding met de D-Bus")));
    return answer.future();
  }
  // libdbus reads the largest timeout as "no timeout".
  const int timeout = timeoutMs < 0 ? std::numeric_limits<int>::max() : timeoutMs;
  // The context owns the watcher, so destroying it also drops the pending reply.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeout), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [answer, watcher, errorOf = _errorOf] {
                     // The watcher is still emitting its signal here, so its deletion waits for
                     // the event loop.
                     watcher->deleteLater();
                     const QDBusMessage reply = watcher->reply();
                     if (reply.type() == QDBusMessage::ErrorMessage)
                       answer.fail(errorOf(reply));
                     else
                       answer.resolve(reply);
                   });
  return answer.future();
}

}  // namespace folvane::app
