#pragma once
// The update service. Right after start-up and then every four hours it
// fetches the signed manifest and holds a newer release for this platform as
// the offer. On the user's request it downloads the installer into a private
// temporary folder, checks its length and SHA-256, asks every guard (last
// added first) whether the program may close, checks the file once more,
// starts the installer and ends the program. Screens rebuild from `changed`.
#include <QFuture>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/updates/app_update.h"
#include "core/updates/update_transport.h"

namespace folvane::app {

struct AppUpdatesSettings {
  QUrl manifest;                        // the server followed by "/releases/latest.json"
  QString key;                          // base64 of the Ed25519 public key
  std::optional<AppVersion> current;    // none: not set up for updates
  QString platform = QStringLiteral("linux");
  std::shared_ptr<UpdateTransport> transport;
  std::function<QString()> tempFolder;  // the user's temporary folder
  // Starts the installer and ends the program; fails with an UpdateError.
  std::function<void(const QString& file)> launch;

  // The build's own settings: its server, key and version, HTTPS, the
  // temporary folder of the environment and the real launcher.
  static AppUpdatesSettings compiled();
};

class AppUpdates : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool configured READ configured CONSTANT)
  // "0.1.6+7"; empty when not configured.
  Q_PROPERTY(QString currentVersion READ currentVersionText CONSTANT)
  Q_PROPERTY(bool hasOffer READ hasOffer NOTIFY changed)
  // The offered release's three numbers, e.g. "0.1.7"; empty without an offer.
  Q_PROPERTY(QString offerVersion READ offerVersion NOTIFY changed)
  Q_PROPERTY(QString offerNotes READ offerNotes NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)
  Q_PROPERTY(bool checking READ checking NOTIFY changed)
  Q_PROPERTY(bool installing READ installing NOTIFY changed)
  // The downloaded fraction 0..1 while installing, else -1.
  Q_PROPERTY(double progress READ progressValue NOTIFY changed)

 public:
  // A guard answers whether the program may close for the update.
  using Guard = std::function<QFuture<bool>()>;
  using GuardId = quint64;

  explicit AppUpdates(AppUpdatesSettings settings, QObject* parent = nullptr);
  ~AppUpdates() override;

  // The service of the program, made on first use with the build's settings.
  static AppUpdates& instance();

  bool configured() const { return _settings.current.has_value(); }
  QString currentVersionText() const { return _settings.current ? _settings.current->text() : QString(); }
  const std::optional<AppUpdate>& offer() const { return _offer; }
  bool hasOffer() const { return _offer.has_value(); }
  QString offerVersion() const { return _offer ? _offer->version.version() : QString(); }
  QString offerNotes() const { return _offer ? _offer->notes : QString(); }
  QString error() const { return _error.value_or(QString()); }
  bool hasError() const { return _error.has_value(); }
  bool checking() const { return _checking; }
  bool installing() const { return _installing; }
  std::optional<double> progress() const { return _progress; }
  double progressValue() const { return _progress.value_or(-1); }
  bool started() const { return _timer != nullptr; }

  // When configured and not started yet: checks now and every four hours.
  Q_INVOKABLE void start();
  // Finishes when the check ends; never fails. Concurrent calls share one check.
  QFuture<void> check();
  // Finishes when the install ends without starting the installer; never fails.
  QFuture<void> install();
  Q_INVOKABLE void requestCheck() { check(); }
  Q_INVOKABLE void requestInstall() { install(); }

  GuardId addGuard(Guard guard);
  void removeGuard(GuardId id);
  qsizetype guardCount() const { return static_cast<qsizetype>(_guards.size()); }

  static constexpr int kCheckIntervalSeconds = 14400;
  static constexpr qsizetype kMaxManifestBytes = 262144;

 signals:
  void changed();

 private:
  void runCheck(std::shared_ptr<class CheckRun> run);
  void downloaded(std::shared_ptr<class InstallRun> run);
  void askGuards(std::shared_ptr<InstallRun> run, std::vector<Guard> guards);
  void startInstaller(std::shared_ptr<InstallRun> run);
  void endInstall(std::shared_ptr<InstallRun> run, std::exception_ptr failure);
  void notify() { emit changed(); }

  AppUpdatesSettings _settings;
  std::optional<AppUpdate> _offer;
  std::optional<QString> _error;
  bool _checking = false;
  bool _installing = false;
  std::optional<double> _progress;
  QTimer* _timer = nullptr;
  std::optional<QFuture<void>> _runningCheck;
  std::vector<std::pair<GuardId, Guard>> _guards;
  GuardId _nextGuard = 1;
};

}  // namespace folvane::app
