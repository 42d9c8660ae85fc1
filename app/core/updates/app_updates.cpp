/*
 * Runs the two jobs of the update service: a check that replaces the offer, and an install that
 * downloads the offered file and launches it. Each job keeps its state in a shared run object that
 * its continuations pass along, so it lasts as long as a step still needs it. The flags _checking
 * and _installing and the stored _runningCheck keep the jobs from overlapping. Failures end up in
 * _error and the log, while the job's future simply finishes.
 */
#include "core/updates/app_updates.h"

#include <QDebug>
#include <QDir>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/updates/compiled_update_settings.h"
#include "core/updates/https_update_transport.h"
#include "core/updates/installer_file.h"
#include "core/updates/installer_launcher.h"
#include "core/updates/update_error.h"

namespace folvane::app {
namespace {

const char16_t* const kNotConfigured =
    u"Deze installatie is nog niet ingesteld voor updates. Installeer een officiële release met updateconfiguratie.";
const char16_t* const kCheckFailed =
    u"Controleren op updates is niet gelukt. Controleer je internetverbinding en probeer opnieuw.";
const char16_t* const kNotVerified =
    u"Er is een update gevonden die niet kon worden geverifieerd. Die update is genegeerd.";
const char16_t* const kInstallFailed = u"Downloaden of installeren is niet gelukt. Probeer opnieuw.";
const char16_t* const kPlatformFailed = u"Installeren is niet gelukt.";
const char16_t* const kDamaged = u"De download is beschadigd. Probeer opnieuw.";

// What the user reads when an install fails: the text of a format error or
// of a platform failure, the general text for everything else.
QString installErrorText(const std::exception_ptr& failure) {
  // An exception_ptr shows its type only when rethrown. An UpdateError of another kind leaves its
  // handler without returning and gets the general text too.
  try {
    std::rethrow_exception(failure);
  } catch (const UpdateError& e) {
    if (e.kind() == UpdateError::format) return e.text();
    if (e.kind() == UpdateError::platform) return e.text().isEmpty() ? QString::fromUtf16(kPlatformFailed) : e.text();
  } catch (...) {
  }
  return QString::fromUtf16(kInstallFailed);
}

}  // namespace

struct CheckRun {
  QPromise<void> promise;
  QByteArray buffer;
};

struct InstallRun {
  explicit InstallRun(AppUpdate offer) : offer(std::move(offer)) {}
  // A download that never reached the installer leaves nothing behind.
  ~InstallRun() {
    if (file && !launched) file->remove();
  }
  QPromise<void> promise;
  // The run's own copy, so that address, size and digest stay the same through all steps.
  AppUpdate offer;
  std::unique_ptr<InstallerFile> file;
  qint64 received = 0;
  bool launched = false;
};

AppUpdatesSettings AppUpdatesSettings::compiled() {
  const CompiledUpdateSettings build = CompiledUpdateSettings::get();
  AppUpdatesSettings settings;
  if (!build.server.isEmpty()) {
    settings.manifest = QUrl(build.server + QStringLiteral("/releases/latest.json"), QUrl::StrictMode);
  }
  settings.key = build.key;
  settings.current = build.version;
  settings.transport = std::make_shared<HttpsUpdateTransport>();
  settings.tempFolder = [] { return QDir::tempPath(); };
  settings.launch = launchInstallerAndExit;
  return settings;
}

AppUpdates::AppUpdates(AppUpdatesSettings settings, QObject* parent)
    : QObject(parent), _settings(std::move(settings)) {}

AppUpdates::~AppUpdates() = default;

AppUpdates& AppUpdates::instance() {
  // Lives as long as the program; its timer runs to the end.
  static AppUpdates* service = new AppUpdates(AppUpdatesSettings::compiled());
  return *service;
}

void AppUpdates::start() {
  // An existing timer means the service was started already, so a second call adds neither a timer
  // nor a check.
  if (!configured() || _timer) return;
  _timer = new QTimer(this);
  _timer->setInterval(kCheckIntervalSeconds * 1000);
  connect(_timer, &QTimer::timeout, this, [this] { check(); });
  _timer->start();
  // The timer first fires after a full interval, so the first check is made here.
  check();
}

QFuture<void> AppUpdates::check() {
  // A running install keeps its offer and error: a check asked for now does nothing.
  if (_installing) return QtFuture::makeReadyFuture();
  if (_runningCheck) return *_runningCheck;
  auto run = std::make_shared<CheckRun>();
  run->promise.start();
  _runningCheck = run->promise.future();
  // Copied before runCheck, which can finish at once, for instance when not configured, and then
  // empties _runningCheck.
  const QFuture<void> future = *_runningCheck;
  runCheck(run);
  return future;
}

void AppUpdates::runCheck(std::shared_ptr<CheckRun> run) {
  // `unverified`: the server answered, but its manifest did not pass the
  // checks (its signature, its key, its addresses): a forgery is no network
  // problem and says so.
  const auto done = [this, run](const std::exception_ptr& failure, bool unverified = false) {
    if (failure) {
      _error = QString::fromUtf16(unverified ? kNotVerified : kCheckFailed);
      qWarning().noquote() << QStringLiteral("Update check: ") + failureText(failure);
    }
    _checking = false;
    notify();
    // Emptied before the promise finishes, so code waiting on the future can start a new check.
    // During the notify above it is still set, and a check() called from there gets this run's
    // future.
    _runningCheck.reset();
    run->promise.finish();
  };
  if (!configured()) {
    _error = QString::fromUtf16(kNotConfigured);
    notify();
    _runningCheck.reset();
    run->promise.finish();
    return;
  }
  _checking = true;
  // Only the old error goes; an earlier offer stays until a manifest has been verified, also when
  // this check fails.
  _error.reset();
  notify();
  try {
    requireHttps(_settings.manifest);
  } catch (...) {
    return done(std::current_exception());
  }
  const QFuture<void> read = _settings.transport->read(_settings.manifest, [run](const QByteArray& chunk) {
    // Tested before appending, so the buffer never exceeds the limit: with 262000 bytes held, a
    // chunk of 144 still fits and one of 145 throws.
    if (run->buffer.size() + chunk.size() > kMaxManifestBytes) {
      throw formatError(QStringLiteral("Updatebericht is te groot."));
    }
    run->buffer.append(chunk);
  });
  whenFinished(read, this, [this, run, done](const QFuture<void>& finished) {
    if (const auto failure = failureOf(finished)) return done(failure);
    try {
      auto result = verifyManifest(run->buffer, _settings.key, _settings.platform);
      // Only a strictly newer release counts. With 0.1.6+7 running, 0.1.6+8 becomes the offer,
      // while 0.1.6+7 or a manifest without this platform clears any earlier one. `current` has a
      // value here, because runCheck returns early when not configured.
      _offer = result && result->version.compareTo(*_settings.current) > 0 ? std::move(result)
                                                                          : std::optional<AppUpdate>();
    } catch (...) {
      return done(std::current_exception(), true);
    }
    done(nullptr);
  });
}

QFuture<void> AppUpdates::install() {
  if (!_offer || _installing || _checking) return QtFuture::makeReadyFuture();
  _installing = true;
  _progress = 0;
  _error.reset();
  notify();
  auto run = std::make_shared<InstallRun>(*_offer);
  run->promise.start();
  const QFuture<void> future = run->promise.future();
  try {
    run->file = std::make_unique<InstallerFile>(_settings.tempFolder());
  } catch (...) {
    // The future was taken before this point, so the caller gets a finished one with the reason in
    // _error.
    endInstall(run, std::current_exception());
    return future;
  }
  QPointer<AppUpdates> self(this);
  const QFuture<void> read = _settings.transport->read(run->offer.url, [self, run](const QByteArray& chunk) {
    // A chunk can arrive after the service is destroyed; the QPointer is then null, and throwing
    // avoids touching the dead object.
    if (!self) throw UpdateError(UpdateError::other, QStringLiteral("afgebroken"));
    run->received += chunk.size();
    // Tested before the write, so the file never grows past the announced size. A download that is
    // too short is caught later, in verifyDownload.
    if (run->received > run->offer.size) throw formatError(QStringLiteral("De download is groter dan verwacht."));
    run->file->write(chunk);
    self->_progress = static_cast<double>(run->received) / static_cast<double>(run->offer.size);
    self->notify();
  });
  whenFinished(read, this, [this, run](const QFuture<void>& finished) {
    // Closed on success and failure alike, before the digest reads the file by its path or
    // endInstall removes it.
    run->file->close();
    if (const auto failure = failureOf(finished)) return endInstall(run, failure);
    downloaded(run);
  });
  return future;
}

// Checks the file's length and digest against the offer, then goes on.
static void verifyDownload(AppUpdates* service, const std::shared_ptr<InstallRun>& run,
                           std::function<void(std::exception_ptr)> next) {
  const QString path = run->file->path();
  const QFuture<FileDigest> digest = QtConcurrent::run([path] { return digestOfFile(path); });
  whenFinished(digest, service, [run, next](const QFuture<FileDigest>& finished) {
    if (const auto failure = failureOf(finished)) return next(failure);
    const FileDigest found = finished.result();
    // `received` counts the bytes the transport delivered and `found` describes what is on disk;
    // both must match the offer.
    if (run->received != run->offer.size || found.size != run->offer.size || found.sha256 != run->offer.sha256) {
      return next(std::make_exception_ptr(formatError(QString::fromUtf16(kDamaged))));
    }
    next(nullptr);
  });
}

void AppUpdates::downloaded(std::shared_ptr<InstallRun> run) {
  verifyDownload(this, run, [this, run](std::exception_ptr failure) {
    if (failure) return endInstall(run, failure);
    std::vector<Guard> guards;
    // Copied in reverse, so guards 1, 2, 3 are asked as 3, 2, 1, and adding or removing a guard
    // meanwhile does not change this round.
    for (auto it = _guards.rbegin(); it != _guards.rend(); ++it) guards.push_back(it->second);
    askGuards(run, std::move(guards));
  });
}

void AppUpdates::askGuards(std::shared_ptr<InstallRun> run, std::vector<Guard> guards) {
  if (guards.empty()) {
    // The file waited for the guards, maybe for minutes: it must still be
    // exactly what was checked.
    return verifyDownload(this, run, [this, run](std::exception_ptr failure) {
      if (failure) return endInstall(run, failure);
      startInstaller(run);
    });
  }
  // Asks one guard at a time: its answer calls askGuards again with the rest, until the list is
  // empty or one refuses.
  const Guard guard = guards.front();
  guards.erase(guards.begin());
  QFuture<bool> answer;
  try {
    answer = guard();
  } catch (...) {
    // A guard may throw directly or return a failed future; both end the install with an error.
    return endInstall(run, std::current_exception());
  }
  whenFinished(answer, this, [this, run, guards = std::move(guards)](const QFuture<bool>& finished) mutable {
    if (const auto failure = failureOf(finished)) return endInstall(run, failure);
    // A future without a result counts as a refusal. Refusing is no failure, so endInstall gets
    // null and no error is shown.
    if (finished.resultCount() == 0 || !finished.result()) return endInstall(run, nullptr);
    askGuards(run, std::move(guards));
  });
}

void AppUpdates::startInstaller(std::shared_ptr<InstallRun> run) {
  try {
    _settings.launch(run->file->path());
  } catch (...) {
    return endInstall(run, std::current_exception());
  }
  // The program ends now; the installer takes the file.
  run->launched = true;
  // The flag set above keeps the run's destructor from deleting the file the installer needs.
  // _installing stays set, so no check or second install begins.
  run->promise.finish();
}

void AppUpdates::endInstall(std::shared_ptr<InstallRun> run, std::exception_ptr failure) {
  if (failure) {
    _error = installErrorText(failure);
    qWarning().noquote() << QStringLiteral("Update install: ") + failureText(failure);
  }
  // There is no file when creating it was what failed.
  if (run->file) run->file->remove();
  _installing = false;
  _progress.reset();
  notify();
  run->promise.finish();
}

AppUpdates::GuardId AppUpdates::addGuard(Guard guard) {
  // Numbers are not reused, so removing a guard twice cannot hit a later one.
  const GuardId id = _nextGuard++;
  _guards.emplace_back(id, std::move(guard));
  return id;
}

void AppUpdates::removeGuard(GuardId id) {
  std::erase_if(_guards, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace folvane::app
