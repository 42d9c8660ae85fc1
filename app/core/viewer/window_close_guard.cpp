/*
 * Holds back a window's close event until the registered leave guards agree. The event filter asks
 * allowClose, which puts the question to the newest guard that objects and refuses this close.
 * When that guard reports leaveRequested for a window close, the window is closed again and the
 * same walk finds the next one. Guards leave the list when they are disposed or destroyed.
 */
#include "core/viewer/window_close_guard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace folvane::app {

WindowCloseGuard& WindowCloseGuard::instance() {
  // Never deleted, so no static destructor runs for it after the application object has gone.
  static WindowCloseGuard* guard = new WindowCloseGuard();
  return *guard;
}

WindowCloseGuard::WindowCloseGuard() {
  if (auto* app = QCoreApplication::instance()) {
    connect(app, &QCoreApplication::aboutToQuit, this, &WindowCloseGuard::disposeAll);
  }
}

void WindowCloseGuard::add(QWindow* window, ViewerLeaveGuard* guard) {
  if (!guard || guards_.contains(guard)) return;
  guards_.append(guard);
  if (window) watch(window);
  connect(guard, &ViewerLeaveGuard::disposedChanged, this, [this, guard] { remove(guard); });
  // Both signals may arrive for one guard; a second remove finds nothing and does no harm.
  connect(guard, &QObject::destroyed, this, [this, guard] { remove(guard); });
  QPointer<QWindow> target(window);
  connect(guard, &ViewerLeaveGuard::leaveRequested, this, [target](ViewerLeaveGuard::LeaveWay way) {
    if (way != ViewerLeaveGuard::WindowClose || !target) return;
    // Close again once the dialog is gone; the next viewer may still ask.
    QTimer::singleShot(0, target, [target] {
      if (target) target->close();
    });
  });
}

void WindowCloseGuard::remove(ViewerLeaveGuard* guard) {
  // Emptied pointers go too, since a QPointer is already null by the time destroyed is emitted.
  guards_.removeIf([guard](const QPointer<ViewerLeaveGuard>& g) { return g.isNull() || g.data() == guard; });
}

void WindowCloseGuard::watch(QWindow* window) {
  windows_.removeIf([](const QPointer<QWindow>& w) { return w.isNull(); });
  // Several viewers can share a window, which needs the filter only once.
  if (windows_.contains(window)) return;
  windows_.append(window);
  window->installEventFilter(this);
}

bool WindowCloseGuard::allowClose() {
  for (auto it = guards_.rbegin(); it != guards_.rend(); ++it) {
    ViewerLeaveGuard* guard = it->data();
    if (!guard || guard->disposed() || guard->mayLeave()) continue;
    guard->requestLeave(ViewerLeaveGuard::WindowClose);
    return false;
  }
  return true;
}

void WindowCloseGuard::disposeAll() {
  // Works on a copy, because dispose can trigger disposedChanged and so remove entries from
  // guards_ during the loop.
  const auto guards = guards_;
  for (auto it = guards.rbegin(); it != guards.rend(); ++it) {
    if (*it) (*it)->dispose();
  }
  guards_.clear();
}

bool WindowCloseGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close && qobject_cast<QWindow*>(watched) && !allowClose()) {
    event->ignore();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace folvane::app
