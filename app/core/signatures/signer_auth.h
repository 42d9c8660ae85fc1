#pragma once
// Proves that the person at the computer is the device's user before stored
// signatures are shown or placed, and keeps them unlocked for 120 seconds
// after a yes. Callers that ask at the same time share one question.
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "core/async/async_task.h"

namespace folvane::app {

class UserPresence;

enum class SignerAuthResult { ok, cancelled, notSetUp, lockedOut };

class SignerAuth : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool unlocked READ unlocked NOTIFY changed)

 public:
  using Clock = std::function<QDateTime()>;
  static constexpr int kUnlockSeconds = 120;

  explicit SignerAuth(std::shared_ptr<UserPresence> presence, Clock clock = QDateTime::currentDateTime,
                      QObject* parent = nullptr);
  // The device's check (fingerprint reader, else password; system bus).
  static SignerAuth& instance();
  // Replaces the presence check of instance() (the program and tests).
  static void setInstancePresence(std::shared_ptr<UserPresence> presence);

  static QString defaultReason() {
    return QStringLiteral("Bevestig dat jij het bent om je handtekening te plaatsen");
  }
  static QString panelReason() { return QStringLiteral("Bevestig dat jij het bent om je handtekeningen te zien"); }
  // What the panel shows for a result (empty for ok and cancelled); for
  // notSetUp, what to set up as the check last found it.
  QString resultText(SignerAuthResult result) const;

  bool unlocked() const;
  QFuture<SignerAuthResult> confirm(const QString& reason = defaultReason());
  QFuture<SignerAuthResult> ask(const QString& reason);
  Q_INVOKABLE void lock();

  void setPresence(std::shared_ptr<UserPresence> presence) { _presence = std::move(presence); }

 signals:
  void changed();

 private:
  Async<SignerAuthResult> confirmSteps(QString reason);
  Async<SignerAuthResult> askSteps(QString reason);

  std::shared_ptr<UserPresence> _presence;
  Clock _clock;
  std::optional<QDateTime> _deadline;
  std::optional<QFuture<SignerAuthResult>> _pending;
};

}  // namespace folvane::app
