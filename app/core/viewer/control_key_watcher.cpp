#include "core/viewer/control_key_watcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace folvane::app {

ControlKeyWatcher::ControlKeyWatcher(QObject* parent) : QObject(parent) {
  if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
      if (state != Qt::ApplicationActive) setDown(false);
    });
  }
}

ControlKeyWatcher::~ControlKeyWatcher() {
  if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ControlKeyWatcher::eventFilter(QObject* watched, QEvent* event) {
  // Key events pass the application filter once per object on their way
  // (window, then items); the first pass is enough, and all are harmless.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
    if (key->key() == Qt::Key_Control) ctrl = event->type() == QEvent::KeyPress;
    setDown(ctrl);
  }
  return QObject::eventFilter(watched, event);
}

void ControlKeyWatcher::setDown(bool down) {
  if (down == down_) return;
  down_ = down;
  emit downChanged(down);
}

}  // namespace folvane::app
