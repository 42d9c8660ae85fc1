#include "host_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QQmlComponent>
#include <QQmlProperty>
#include <QTimer>
#include <cstdio>

#include "icon_image.h"
#include "start_error_window.h"

namespace folvane::runner {
namespace {

// The window's first place and size in logical pixels; Qt scales them for the screen.
const QRect kWindowGeometry(10, 10, 1360, 880);

}  // namespace

HostWindow::HostWindow(QString dataFolder, DeveloperOptions options)
    : _dataFolder(std::move(dataFolder)), _options(std::move(options)) {
  _engine.addImportPath(_dataFolder);
  connect(&_engine, &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit);
  connect(&_engine, &QQmlEngine::exit, QCoreApplication::instance(), &QCoreApplication::exit);
}

HostWindow::~HostWindow() {
  // The channel goes before the application's items, the items before the window.
  _appearance.reset();
  delete _root;
  _window.reset();
}

bool HostWindow::open(const QStringList& arguments) {
  _window = std::make_unique<QQuickWindow>();
  _window->setTitle(QStringLiteral("Folvane"));
  QRect geometry = kWindowGeometry;
  if (_options.windowSize) geometry.setSize(*_options.windowSize);
  _window->setGeometry(geometry);
  // The window gives its content its size only once it is shown: until then
  // the application would lay out its first screen for a zero-sized window
  // and do it again, in the wide layout, for the first frame.
  _window->contentItem()->setSize(geometry.size());
  const QImage icon = readPngIcon(QDir(_dataFolder).filePath(QStringLiteral("icons/folvane-black.png")));
  if (!icon.isNull()) _window->setIcon(windowIconOf(icon));
  _appearance = std::make_unique<AppearanceChannel>(_window.get(), AppearanceChannel::programPlaces());

  QQmlComponent component(&_engine);
  component.setData("import Folvane\nMain {}\n", QUrl());
  QObject* object = component.isReady() ? component.beginCreate(_engine.rootContext()) : nullptr;
  _root = qobject_cast<QQuickItem*>(object);
  if (!_root) {
    delete object;
    fail(QStringLiteral("De programmamodule kon niet worden geladen: ") + component.errorString().trimmed());
    return false;
  }
  _root->setParentItem(_window->contentItem());
  component.setInitialProperties(_root, {{QStringLiteral("arguments"), arguments}});
  QQmlProperty(_root, QStringLiteral("ready")).connectNotifySignal(this, SLOT(rootChanged()));
  QQmlProperty(_root, QStringLiteral("fatalError")).connectNotifySignal(this, SLOT(rootChanged()));
  QQmlProperty(_root, QStringLiteral("screenName")).connectNotifySignal(this, SLOT(screenChanged()));
  component.completeCreate();
  rootChanged();
  return !_failed;
}

void HostWindow::rootChanged() {
  if (!_root || _failed) return;
  const QString fatal = _root->property("fatalError").toString();
  if (!fatal.isEmpty()) return fail(QStringLiteral("De kernbibliotheek kon niet worden geladen: ") + fatal);
  if (_root->property("ready").toBool() && !_window->isVisible()) reveal();
}

void HostWindow::reveal() {
  _window->show();
  screenChanged();
}

void HostWindow::screenChanged() {
  if (!_window || !_window->isVisible()) return;
  const QString screen = _root->property("screenName").toString();
  if (screen.isEmpty()) return;
  connect(
      _window.get(), &QQuickWindow::frameSwapped, this, [this, screen] { afterFrame(screen); },
      Qt::SingleShotConnection);
  _window->update();
}

void HostWindow::afterFrame(const QString& screen) {
  if (_options.frameReport) {
    std::printf("frame %s\n", qPrintable(screen));
    std::fflush(stdout);
  }
  if (!_options.screenshotFile.isEmpty() && screen == _options.screenshotScreen) {
    // Let the screen's first animations settle before the picture is taken.
    QTimer::singleShot(600, this, [this] {
      const bool saved = _window->grabWindow().save(_options.screenshotFile);
      QCoreApplication::exit(saved ? 0 : 1);
    });
  }
}

void HostWindow::fail(const QString& reason) {
  _failed = true;
  qCritical().noquote() << QStringLiteral("Folvane kan niet starten:") << reason;
  if (_window) _window->hide();
  showStartError(_engine, reason, _options.screenshotFile);
}

}  // namespace folvane::runner
