#pragma once
// The message bus a user-presence check talks to: the system bus, or a bus
// at a given address (tests), and whether the program offers the check at
// all (presence_host.h). Calls answer their reply message, or fail with a
// UserPresenceError of the kind the check's `errorOf` gives a failed reply.
// The header needs no Qt D-Bus: only the checks' sources are built with it.
#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>

#include "core/signatures/user_presence.h"

class QDBusConnection;
class QDBusMessage;

namespace folvane::app {

class PresenceBus {
 public:
  // `always` asks the service; `whenHosted` only while the desktop program
  // offers the check, and is unavailable otherwise.
  enum class Offer { always, whenHosted };
  using ErrorOf = std::function<UserPresenceError(const QDBusMessage& reply)>;

  // An empty address is the system bus.
  PresenceBus(QString address, Offer offer, ErrorOf errorOf);
  ~PresenceBus();
  PresenceBus(const PresenceBus&) = delete;
  PresenceBus& operator=(const PresenceBus&) = delete;

  QDBusConnection connection();
  // The call's reply; the answer arrives on `context`'s thread. A timeout of
  // -1 waits as long as the bus allows.
  QFuture<QDBusMessage> call(QObject* context, QDBusMessage message, int timeoutMs = 30000);

 private:
  QString _address;
  Offer _offer;
  ErrorOf _errorOf;
  QString _connectionName;
};

}  // namespace folvane::app
