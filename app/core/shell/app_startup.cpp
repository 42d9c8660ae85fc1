#include "core/shell/app_startup.h"

#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTranslator>
#include <memory>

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
#include "core/theme/theme_font.h"
#include "core/updates/app_updates.h"

namespace folvane::app {

namespace {

// The program speaks Dutch: Qt's own texts (standard buttons, the file and
// colour dialogs) and its dates and sizes too, whatever the system's language.
void speakDutch() {
  static bool done = false;
  if (done || !qGuiApp) return;
  done = true;
  QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* name : {"qtbase_nl", "qtdeclarative_nl"}) {
    auto* translator = new QTranslator(qGuiApp);
    if (translator->load(QString::fromLatin1(name), folder))
      QCoreApplication::installTranslator(translator);
    else
      delete translator;
  }
}

// Qt's own dialogs (choosing a file, a folder or a colour) open as popups on
// the window's overlay; like the program's dialogs they set their text in the
// theme's font, buttons in mixed case.
bool madeByQtDialogs(QQuickItem* popupItem) {
  for (QQuickItem* part : popupItem->childItems()) {
    const QQmlContext* context = qmlContext(part);
    if (context && context->baseUrl().path().contains(QLatin1String("/QtQuick/Dialogs/quickimpl/"))) return true;
  }
  return false;
}

void styleQtDialogsOn(QQuickItem* overlay) {
  QFont font;
  font.setFamily(Theme::fontFamily());
  font.setCapitalization(QFont::MixedCase);
  for (QQuickItem* popupItem : overlay->childItems())
    if (popupItem->property("font").value<QFont>() != font && madeByQtDialogs(popupItem))
      popupItem->setProperty("font", font);
}

void followOverlay(QQuickItem* overlay) {
  QObject::connect(overlay, &QQuickItem::childrenChanged, overlay, [overlay] { styleQtDialogsOn(overlay); });
  styleQtDialogsOn(overlay);
}

// Qt's own dialogs come in a version for each style, picked by file selector:
// without the style's selector the engine builds the basic one, whose chosen
// row puts the palette's white text on a pale tint. With it they are the
// style's own dialogs, in its theme and accent.
void selectDialogsOfStyle(QQmlEngine* engine) {
  const QString style = QQuickStyle::name();
  if (!engine || style.isEmpty() || engine->findChild<QQmlFileSelector*>(QString(), Qt::FindDirectChildrenOnly)) return;
  auto* selector = new QQmlFileSelector(engine, engine);
  selector->setExtraSelectors({style});
}

void styleQtDialogs(QWindow* window) {
  auto* quick = qobject_cast<QQuickWindow*>(window);
  if (!quick) return;
  QQuickItem* root = quick->contentItem();
  // The overlay is made when the first popup needs it.
  const auto overlayOf = [root]() -> QQuickItem* {
    for (QQuickItem* child : root->childItems())
      if (child->inherits("QQuickOverlay")) return child;
    return nullptr;
  };
  if (QQuickItem* overlay = overlayOf()) return followOverlay(overlay);
  auto watch = std::make_shared<QMetaObject::Connection>();
  *watch = QObject::connect(root, &QQuickItem::childrenChanged, root, [root, overlayOf, watch] {
    // A child is announced from within its constructor, before it is an
    // overlay: look once it is made. The popup that asked for the overlay is
    // on it by then, and is styled with it.
    QMetaObject::invokeMethod(
        root,
        [overlayOf, watch] {
          QQuickItem* overlay = overlayOf();
          if (overlay && QObject::disconnect(*watch)) followOverlay(overlay);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace

StartupSteps StartupSteps::program() {
  return {
      .lockSigner = [] { SignerAuth::instance().lock(); },
      .restoreAccount = [] { KestrowAuth::instance().restore(); },
      .loadProfile = LocalProfile::load,
      .loadFontFaces = [] { FontService::instance().loadOwnFaces(); },
      .loadAppIcon = [] { return AppIconSettings::instance().load(); },
      .initCore = initCoreLibrary,
      .startEngine = startPdfEngine,
      .fontDir = [] { return FontService::instance().dir(); },
      .startUpdates = [] { AppUpdates::instance().start(); },
  };
}

AppStartup::AppStartup(QObject* parent) : QObject(parent), _steps(StartupSteps::program()) {}

void AppStartup::run(const QStringList& arguments, QWindow* window) {
  // Every screen, dialogs and menus included, sets its text in the theme's
  // font (the desktop program has set it already).
  useThemeFont();
  speakDutch();
  selectDialogsOfStyle(qmlEngine(this));
  styleQtDialogs(window);
  _arguments = arguments;
  watchHiding(window);
  _steps.restoreAccount();
  _steps.loadProfile();
  // Now, while nothing is drawn yet: Qt takes font files safely only then.
  if (_steps.loadFontFaces) _steps.loadFontFaces();
  whenFinished(_steps.loadAppIcon(), this, [this](const QFuture<void>&) {
    const QFuture<void> core = _steps.initCore();
    _prepared = true;
    emit preparedChanged();
    whenFinished(core, this, [this](const QFuture<void>& loaded) {
      if (const auto failure = failureOf(loaded)) {
        _fatalError = failureText(failure, FileUse::reading);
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
