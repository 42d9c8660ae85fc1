#pragma once
// The user-presence check on the fingerprint daemon (fprintd,
// "net.reactivated.Fprint") over D-Bus: available with a reader that has an
// enrolled finger; a request claims the reader, verifies any finger and
// releases it. While a request waits, `prompting` is true and the screen
// shows the reason with "Leg je vinger op de lezer." and "Annuleren"
// (cancel(), which answers no). The program's own check answers only once
// the desktop program has registered it (presence_host.h).
#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/async/async_task.h"
#include "core/async/shared_promise.h"
#include "core/signatures/presence_bus.h"
#include "core/signatures/user_presence.h"

namespace folvane::app {

class FprintPresence : public QObject, public UserPresence {
  Q_OBJECT
  Q_PROPERTY(bool prompting READ prompting NOTIFY promptChanged)
  Q_PROPERTY(QString reason READ reason NOTIFY promptChanged)

 public:
  // `always` asks the daemon; `whenHosted` only while the desktop program
  // offers the check, and is unavailable otherwise.
  using Offer = PresenceBus::Offer;

  // An empty address is the system bus.
  explicit FprintPresence(QString busAddress = {}, QObject* parent = nullptr, Offer offer = Offer::always);
  // The program's check on the system bus, whose prompt the screen shows;
  // offered when hosted.
  static FprintPresence& program();

  static QString service() { return QStringLiteral("net.reactivated.Fprint"); }
  static QString touchText() { return QStringLiteral("Leg je vinger op de lezer."); }

  QFuture<bool> available() override;
  QFuture<bool> request(const QString& reason) override;
  Q_INVOKABLE void cancel();

  bool prompting() const { return _answer.has_value(); }
  QString reason() const { return _reason; }

 signals:
  void promptChanged();

 private slots:
  void onVerifyStatus(const QString& result, bool done);

 private:
  QFuture<QDBusMessage> call(const QString& path, const QString& interface, const QString& method,
                             const QList<QVariant>& args = {});
  Async<bool> availableSteps();
  Async<bool> requestSteps(QString reason);
  Async<QString> defaultDevice();
  void finishPrompt();

  PresenceBus _bus;
  QString _reason;
  QString _device;
  std::optional<SharedPromise<bool>> _answer;
};

}  // namespace folvane::app
