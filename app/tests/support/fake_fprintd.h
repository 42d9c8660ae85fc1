#pragma once
// A private message bus (dbus-daemon, stopped by its process id) for small
// stand-ins of system services, and a fake of the fingerprint daemon on it: one reader at
// /net/reactivated/Fprint/Device/0 that sends the statuses it is given after
// VerifyStart, and records the calls it got.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>

namespace folvane::test {

class FakeFprintd : public QDBusVirtualObject {
 public:
  static constexpr char kDevicePath[] = "/net/reactivated/Fprint/Device/0";

  bool hasDevice = true;
  QStringList fingers{QStringLiteral("right-index-finger")};
  QStringList statuses{QStringLiteral("verify-match")};  // the last one done
  // Calls to the device path in order of arrival; VerifyStart carries its finger, as in
  // "VerifyStart right-index-finger". GetDefaultDevice goes to the manager path and is not
  // recorded.
  QStringList calls;

  QString introspect(const QString&) const override { return {}; }

  // Dispatches on path and member alone; the interface is not checked. True means the message was
  // answered, false leaves it to QtDBus.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QString method = message.member();
    const auto reply = [&](const QList<QVariant>& args = {}) {
      QDBusMessage answer = message.createReply(args);
      connection.send(answer);
      return true;
    };
    if (message.path() == QStringLiteral("/net/reactivated/Fprint/Manager") && method == QStringLiteral("GetDefaultDevice")) {
      if (!hasDevice)
        return connection.send(message.createErrorReply(QStringLiteral("net.reactivated.Fprint.Error.NoSuchDevice"),
                                                        QStringLiteral("No devices available")));
      return reply({QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kDevicePath)))});
    }
    if (message.path() != QString::fromLatin1(kDevicePath)) return false;
    calls.append(method == QStringLiteral("VerifyStart") ? method + QStringLiteral(" ") + message.arguments().value(0).toString()
                                                         : method);
    if (method == QStringLiteral("ListEnrolledFingers")) return reply({fingers});
    if (method == QStringLiteral("VerifyStart")) {
      // Copied now, so a later change of the field affects only the next VerifyStart and the timer
      // needs nothing from this object.
      const QStringList pending = statuses;
      const QDBusConnection bus = connection;
      // The delay lets the method reply below go out before the first signal; the thread's event
      // loop must run for the signals to be sent.
      QTimer::singleShot(20, [bus, pending] {
        for (qsizetype i = 0; i < pending.size(); ++i) {
          QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kDevicePath),
                                                           QStringLiteral("net.reactivated.Fprint.Device"),
                                                           QStringLiteral("VerifyStatus"));
          // The second argument is the done flag: of two statuses the first goes out with false,
          // the second with true. An empty list sends no signal.
          signal << pending[i] << (i + 1 == pending.size());
          QDBusConnection(bus).send(signal);
        }
      });
    }
    // Device methods without a branch of their own also succeed, with an empty reply.
    return reply();
  }
};

class PrivateBus {
 public:
  // Blocks until the daemon has printed its address; on failure the address stays empty.
  PrivateBus() {
    const QString config = _dir.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    file.write(QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>\n"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(_dir.filePath(QStringLiteral("bus")))
                   .toUtf8());
    file.close();
    // The bus ends with the test program, even when that crashes.
    _daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // Without forking, the daemon stays the direct child that the death signal and the destructor
    // act on.
    _daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                                  QStringLiteral("--print-address=1")});
    if (_daemon.waitForStarted(10000) && _daemon.waitForReadyRead(10000))
      address = QString::fromUtf8(_daemon.readLine()).trimmed();
  }
  ~PrivateBus() {
    // Qt keeps named connections process-wide, so they are closed here, before their bus goes
    // away.
    for (const QString& name : _connections) QDBusConnection::disconnectFromBus(name);
    _daemon.terminate();
    if (!_daemon.waitForFinished(5000)) _daemon.kill();
    _daemon.waitForFinished(5000);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Puts the fake daemon on the bus; false when that failed.
  bool serve(FakeFprintd& fake) {
    return serve(fake, QStringLiteral("/net/reactivated/Fprint"), QStringLiteral("net.reactivated.Fprint"));
  }
  // Puts a service's stand-in on the bus under `root` (and the paths
  // below it) as `service`, on a connection of its own.
  bool serve(QDBusVirtualObject& standin, const QString& root, const QString& service) {
    // Qt hands back the existing connection for a known name; the object's address and the count
    // keep names distinct, ending in 0, then 1.
    const QString name = QStringLiteral("standin-%1-%2").arg(quintptr(this)).arg(_connections.size());
    QDBusConnection connection = QDBusConnection::connectToBus(address, name);
    _connections.append(name);
    // The object is registered before the name is claimed, so a client that sees the service finds
    // it answering.
    return connection.isConnected() && connection.registerVirtualObject(root, &standin, QDBusConnection::SubPath) &&
           connection.registerService(service);
  }

  QString address;

 private:
  QTemporaryDir _dir;
  QProcess _daemon;
  QStringList _connections;
};

}  // namespace folvane::test
