#include "core/shell/app_startup.h"

#include <QFont>
#include <QGuiApplication>

#include "core/account/kestrow_auth.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/fonts/font_service.h"
#include "core/shell/app_icon_settings.h"
#include "core/shell/document_opener.h"
#include "core/shell/local_profile.h"
#include "core/shell/pdf_choice.h"
#include "core/signatures/signer_auth.h"
#include "core/theme/theme.h"
#include "core/updates/app_updates.h"

namespace folvane::app {

StartupSteps StartupSteps::program() {
  return {
      .lockSigner = [] { SignerAuth::instance().lock(); },
      .restoreAccount = [] { KestrowAuth::instance().restore(); },
      .loadProfile = LocalProfile::load,
      .loadAppIcon = [] { return AppIconSettings::instance().load(); },
      .initCore = initCoreLibrary,
      .startEngine = startPdfEngine,
      .fontDir = [] { return FontService::instance().dir(); },
      .startUpdates = [] { AppUpdates::instance().start(); },
  };
}

AppStartup::AppStartup(QObject* parent) : QObject(parent), _steps(StartupSteps::program()) {}

void AppStartup::run(const QStringList& arguments, QWindow* window) {
  // Every screen, dialogs and menus included, sets its text in the theme's font.
  if (qGuiApp) {
    QFont font = QGuiApplication::font();
    font.setFamily(Theme::fontFamily());
    QGuiApplication::setFont(font);
  }
  _arguments = arguments;
  watchHiding(window);
  _steps.restoreAccount();
  _steps.loadProfile();
  whenFinished(_steps.loadAppIcon(), this, [this](const QFuture<void>&) {
    whenFinished(_steps.initCore(), this, [this](const QFuture<void>& loaded) {
      if (const auto failure = failureOf(loaded)) {
        _fatalError = failureText(failure);
        emit fatalErrorChanged();
        return;
      }
      coreLoaded();
    });
  });
}

void AppStartup::watchHiding(QWindow* window) {
  if (!window) return;
  connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized) _steps.lockSigner();
  });
}

void AppStartup::coreLoaded() {
  whenFinished(_steps.startEngine(), this, [this](const QFuture<void>& started) {
    if (const auto failure = failureOf(started)) return engineStarted(failureText(failure));
    whenFinished(_steps.fontDir(), this, [this](const QFuture<QString>& fonts) {
      const auto failure = failureOf(fonts);
      engineStarted(failure ? failureText(failure) : QString());
    });
  });
}

void AppStartup::engineStarted(const QString& error) {
  _startError = error;
  _initialPath = initialPdfArgument(_arguments).value_or(QString());
  _ready = true;
  emit readyChanged();
  _steps.startUpdates();
}

}  // namespace folvane::app
