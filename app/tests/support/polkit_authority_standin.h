/*
 * A call is filtered by path, interface and member, its arguments are decoded into a record, and
 * the reply is built at once but sent by a timer. The test sets the answer before the call and
 * reads the records afterwards; the thread's event loop must run for the reply to leave.
 */
#pragma once
// A small stand-in for polkit's authority on a private message bus
// (PrivateBus::serve): org.freedesktop.PolicyKit1 at
// /org/freedesktop/PolicyKit1/Authority, whose CheckAuthorization answers as
// it is told a little later, as an agent's question would, and records what
// it was asked.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QTimer>

namespace folvane::test {

class PolkitAuthorityStandin : public QDBusVirtualObject {
 public:
  // As (authorized, challenge) these give: authorized (true, false), refused and dismissed (false,
  // false), noAgent (false, true). Only dismissed adds a detail, and unknownAction is a D-Bus
  // error instead of a result.
  enum class Answer { authorized, refused, dismissed, noAgent, unknownAction };
  struct Check {
    QString action;
    uint flags = 0;
    QString subjectKind;
    uint pid = 0;
  };

  Answer answer = Answer::authorized;
  QList<Check> checks;

  QString introspect(const QString&) const override { return {}; }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    // Returning false makes QtDBus answer the caller with an error.
    if (message.path() != QStringLiteral("/org/freedesktop/PolicyKit1/Authority")) return false;
    // Any call on the properties interface gets the same string variant, whichever property it
    // names.
    if (message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")) {
      return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(QStringLiteral("standin")))));
    }
    if (message.member() != QStringLiteral("CheckAuthorization")) return false;
    const QList<QVariant> args = message.arguments();
    Check check;
    const QDBusArgument subject = args.value(0).value<QDBusArgument>();
    QVariantMap details;
    // The subject is a structure of a kind and a map of variants. A subject without a "pid" entry
    // leaves pid at 0.
    subject.beginStructure();
    subject >> check.subjectKind >> details;
    subject.endStructure();
    check.pid = details.value(QStringLiteral("pid")).toUInt();
    check.action = args.value(1).toString();
    // Index 3 because the action's details come at 2; they are not recorded.
    check.flags = args.value(3).toUInt();
    checks.append(check);

    QDBusMessage reply;
    if (answer == Answer::unknownAction) {
      reply = message.createErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.Failed"),
                                       QStringLiteral("Action ") + check.action + QStringLiteral(" is not registered"));
    } else {
      QDBusArgument result;
      result.beginStructure();
      result << (answer == Answer::authorized) << (answer == Answer::noAgent);
      // The types are named so that an empty map still has the signature a{ss}.
      result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
      if (answer == Answer::dismissed) {
        result.beginMapEntry();
        result << QStringLiteral("polkit.dismissed") << QStringLiteral("true");
        result.endMapEntry();
      }
      result.endMap();
      result.endStructure();
      reply = message.createReply(QVariant::fromValue(result));
    }
    // The timer fires after this method has returned, so it needs its own copies of connection and
    // reply. A later change of answer does not alter this reply.
    const QDBusConnection bus = connection;
    QTimer::singleShot(20, [bus, reply] { QDBusConnection(bus).send(reply); });
    return true;
  }
};

}  // namespace folvane::test
