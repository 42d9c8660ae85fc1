#include "core/signatures/polkit_presence.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QMap>
#include <QUuid>
#include <unistd.h>

namespace folvane::app {

namespace {

using Kind = UserPresenceError::Kind;

// CheckAuthorization's flag that lets the authority ask the user.
constexpr uint kAllowUserInteraction = 1;

UserPresenceError errorOf(const QDBusMessage& reply) {
  const QString name = reply.errorName();
  const QString text = name + QStringLiteral(": ") + reply.errorMessage();
  if (name == QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") ||
      name == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
    return {Kind::noHardware, text};
  // The authority's answer for an action it has no policy file of.
  if (name == QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed") &&
      reply.errorMessage().contains(QStringLiteral("not registered")))
    return {Kind::noCredential, text};
  return {Kind::other, text};
}

// When this process started, in clock ticks after boot (/proc/self/stat,
// field 22), as polkit identifies a process.
quint64 processStartTime() {
  QFile stat(QStringLiteral("/proc/self/stat"));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // The command name in parentheses may hold spaces: count after its end.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 19 ? fields[19].toULongLong() : 0;
}

// The subject (sa{sv}): this process.
QDBusArgument subject() {
  QDBusArgument arg;
  arg.beginStructure();
  arg << QStringLiteral("unix-process");
  arg << QVariantMap{{QStringLiteral("pid"), QVariant::fromValue(uint(::getpid()))},
                     {QStringLiteral("start-time"), QVariant::fromValue(processStartTime())},
                     {QStringLiteral("uid"), QVariant::fromValue(int(::getuid()))}};
  arg.endStructure();
  return arg;
}

QDBusArgument noDetails() {
  QDBusArgument arg;
  arg.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
  arg.endMap();
  return arg;
}

struct AuthorizationResult {
  bool authorized = false;
  bool challenge = false;
};

// The result (bba{ss}); the details are not needed.
AuthorizationResult resultOf(const QDBusMessage& reply) {
  AuthorizationResult r;
  const QVariant value = reply.arguments().value(0);
  if (!value.canConvert<QDBusArgument>()) return r;
  const QDBusArgument arg = value.value<QDBusArgument>();
  arg.beginStructure();
  arg >> r.authorized >> r.challenge;
  arg.endStructure();
  return r;
}

}  // namespace

PolkitPresence::PolkitPresence(QString busAddress, QObject* parent, Offer offer)
    : QObject(parent), _bus(std::move(busAddress), offer, errorOf) {}

PolkitPresence& PolkitPresence::program() {
  static PolkitPresence* presence = new PolkitPresence({}, nullptr, Offer::whenHosted);
  return *presence;
}

QFuture<bool> PolkitPresence::available() { return availableSteps(); }

Async<bool> PolkitPresence::availableSteps() {
  // Reading a property starts the authority when the bus can activate it.
  QDBusMessage message = QDBusMessage::createMethodCall(service(), authorityPath(),
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
  message << authorityInterface() << QStringLiteral("BackendName");
  try {
    co_await _bus.call(this, message);
  } catch (const UserPresenceError& e) {
    if (e.kind() != Kind::noHardware) throw;
    _missing = Missing::authority;
    co_return false;
  }
  co_return true;
}

QFuture<bool> PolkitPresence::request(const QString&) { return requestSteps(); }

Async<bool> PolkitPresence::requestSteps() {
  // The authority shows its own text of the action; the reason is not
  // passed (it accepts one from privileged callers only).
  QDBusMessage message = QDBusMessage::createMethodCall(service(), authorityPath(), authorityInterface(),
                                                        QStringLiteral("CheckAuthorization"));
  message << QVariant::fromValue(subject()) << actionId() << QVariant::fromValue(noDetails())
          << kAllowUserInteraction << QUuid::createUuid().toString(QUuid::WithoutBraces);
  QDBusMessage reply;
  try {
    // The user takes the time the agent's question needs.
    reply = co_await _bus.call(this, message, -1);
  } catch (const UserPresenceError& e) {
    if (e.kind() == Kind::noCredential) _missing = Missing::action;
    if (e.kind() == Kind::noHardware) _missing = Missing::authority;
    throw;
  }
  const AuthorizationResult result = resultOf(reply);
  if (result.authorized) {
    _missing = Missing::nothing;
    co_return true;
  }
  if (result.challenge) {
    // Not authorised but could be after a question: no agent could ask.
    _missing = Missing::agent;
    throw UserPresenceError(Kind::noCredential, QStringLiteral("polkit: geen authenticatieagent om het te vragen"));
  }
  _missing = Missing::nothing;
  co_return false;  // refused, or the question was dismissed
}

}  // namespace folvane::app
