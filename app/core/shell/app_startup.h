#pragma once
// The application's entry: prepares the services, starts the core and the
// engine, then lets the root screen show the home screen.
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWindow>
#include <functional>

namespace folvane::app {

// The steps of start-up that belong to other parts of the application.
struct StartupSteps {
  std::function<void()> lockSigner;            // when the window is hidden
  std::function<void()> restoreAccount;        // started, not waited for
  std::function<void()> loadProfile;
  std::function<void()> loadFontFaces;         // the user font folder's, before the window shows
  std::function<QFuture<void>()> loadAppIcon;  // never fails
  std::function<QFuture<void>()> initCore;     // a failure ends start-up
  std::function<QFuture<void>()> startEngine;  // a failure becomes the start error
  std::function<QFuture<QString>()> fontDir;   // likewise; skipped when the engine failed
  std::function<void()> startUpdates;

  // The steps of the running program.
  static StartupSteps program();
};

class AppStartup : public QObject {
  Q_OBJECT
  // The home screen may be built: the profile is loaded and the core is
  // loading on a worker thread. It is shown once `ready`.
  Q_PROPERTY(bool prepared READ prepared NOTIFY preparedChanged)
  // The home screen may be shown.
  Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
  // Why the engine did not start; empty when it did.
  Q_PROPERTY(QString startError READ startError NOTIFY readyChanged)
  // The PDF named on the command line; empty when none.
  Q_PROPERTY(QString initialPath READ initialPath NOTIFY readyChanged)
  // Why the program cannot run at all (the core library did not load).
  Q_PROPERTY(QString fatalError READ fatalError NOTIFY fatalErrorChanged)

 public:
  explicit AppStartup(QObject* parent = nullptr);
  void setSteps(StartupSteps steps) { _steps = std::move(steps); }

  bool prepared() const { return _prepared; }
  bool ready() const { return _ready; }
  QString startError() const { return _startError; }
  QString initialPath() const { return _initialPath; }
  QString fatalError() const { return _fatalError; }

  // Runs start-up with the program's arguments (program path excluded) for
  // the main window.
  Q_INVOKABLE void run(const QStringList& arguments, QWindow* window);

 signals:
  void preparedChanged();
  void readyChanged();
  void fatalErrorChanged();

 private:
  void watchHiding(QWindow* window);
  void coreLoaded();
  void engineStarted(const QString& error);

  StartupSteps _steps;
  QStringList _arguments;
  bool _prepared = false;
  bool _ready = false;
  QString _startError;
  QString _initialPath;
  QString _fatalError;
};

}  // namespace folvane::app
