#include "core/viewer/window_close_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace folvane::app {

WindowCloseGuard& WindowCloseGuard::instance() {
  static WindowCloseGuard* guard = new WindowCloseGuard();
  return *guard;
}

WindowCloseGuard::WindowCloseGuard() {
  if (auto* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, &WindowCloseGuard::disposeAll);
  }
}

void WindowCloseGuard::add(QWindow* window, ViewerLeaveGuard* guard) {
  if (!guard || guard->disposed()) return;
  if (window) watch(window);
  for (OpenViewer& open : viewers_) {
    if (open.guard == guard) {
      if (window) open.window = window;
      return;
    }
  }
  viewers_.append({guard, window});
  connect(guard, &ViewerLeaveGuard::disposedChanged, this, [this, guard] { remove(guard); });
  connect(guard, &QObject::destroyed, this, [this, guard] { remove(guard); });
  connect(guard, &ViewerLeaveGuard::leaveRequested, this, [this, guard](ViewerLeaveGuard::LeaveWay way) {
    if (way != ViewerLeaveGuard::WindowClose) return;
    for (const OpenViewer& open : viewers_) {
      if (open.guard != guard || !open.window) continue;
      // Close again once the dialog is gone; the next viewer may still ask.
      QPointer<QWindow> target = open.window;
      QTimer::singleShot(0, target, [target] {
        if (target) target->close();
      });
    }
  });
}

void WindowCloseGuard::remove(ViewerLeaveGuard* guard) {
  viewers_.removeIf([guard](const OpenViewer& open) { return open.guard.isNull() || open.guard.data() == guard; });
}

void WindowCloseGuard::watch(QWindow* window) {
  windows_.removeIf([](const QPointer<QWindow>& w) { return w.isNull(); });
  if (windows_.contains(window)) return;
  windows_.append(window);
  window->installEventFilter(this);
}

bool WindowCloseGuard::allowClose(QWindow* window) {
  for (auto it = viewers_.rbegin(); it != viewers_.rend(); ++it) {
    ViewerLeaveGuard* guard = it->guard.data();
    if (!guard || guard->disposed() || guard->mayLeave()) continue;
    if (window && it->window && it->window != window) continue;
    guard->requestLeave(ViewerLeaveGuard::WindowClose);
    return false;
  }
  return true;
}

void WindowCloseGuard::disposeAll() {
  const auto open = viewers_;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (it->guard) it->guard->dispose();
  }
  viewers_.clear();
}

bool WindowCloseGuard::eventFilter(QObject* watched, QEvent* event) {
  auto* window = qobject_cast<QWindow*>(watched);
  if (event->type() == QEvent::Close && window && !allowClose(window)) {
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace folvane::app
