#pragma once
// The user-presence check on the user's own account password through polkit
// ("org.freedesktop.PolicyKit1" on the system bus): the program's action
// `actionId()`, installed with the program, asks with auth_self; the
// authority hands the question to the desktop's authentication agent, which
// asks the password. Available while an authority answers; a question that
// no agent can ask, or an action the authority does not know, fails as not
// set up, and `missing()` says which part is missing.
#include <QFuture>
#include <QObject>
#include <QString>

#include "core/async/async_task.h"
#include "core/signatures/presence_bus.h"
#include "core/signatures/user_presence.h"

namespace folvane::app {

class PolkitPresence : public QObject, public UserPresence {
  Q_OBJECT

 public:
  using Offer = PresenceBus::Offer;
  enum class Missing { nothing, authority, action, agent };

  // An empty address is the system bus.
  explicit PolkitPresence(QString busAddress = {}, QObject* parent = nullptr, Offer offer = Offer::always);
  // The program's check on the system bus, offered when hosted.
  static PolkitPresence& program();

  static QString service() { return QStringLiteral("org.freedesktop.PolicyKit1"); }
  static QString authorityPath() { return QStringLiteral("/org/freedesktop/PolicyKit1/Authority"); }
  static QString authorityInterface() { return QStringLiteral("org.freedesktop.PolicyKit1.Authority"); }
  // The action of the program's policy file (nl.kestrow.folvane.policy).
  static QString actionId() { return QStringLiteral("nl.kestrow.folvane.confirm-signer"); }

  QFuture<bool> available() override;
  // True when the authority says yes; false when the user refused or
  // dismissed the question.
  QFuture<bool> request(const QString& reason) override;

  // What the last question found missing.
  Missing missing() const { return _missing; }

 private:
  Async<bool> availableSteps();
  Async<bool> requestSteps();

  PresenceBus _bus;
  Missing _missing = Missing::nothing;
};

}  // namespace folvane::app
