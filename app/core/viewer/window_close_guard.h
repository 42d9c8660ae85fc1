// Closing the program window while a viewer holds unsaved work asks first,
// as leaving the viewer does. Every open viewer registers its leave guard;
// a close of the watched window goes through when every viewer may go, and
// otherwise asks the topmost viewer that may not (a confirmed answer closes
// the window again, which asks the next one). When the program quits, every
// viewer still open is disposed, so each document is closed once.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>

#include "core/viewer/viewer_leave_guard.h"

namespace folvane::app {

class WindowCloseGuard : public QObject {
  Q_OBJECT

 public:
  static WindowCloseGuard& instance();

  // Watches the window's close requests; the viewer's guard joins the list
  // of open viewers (most recent on top) until it is disposed or destroyed.
  void add(QWindow* window, ViewerLeaveGuard* guard);
  void remove(ViewerLeaveGuard* guard);

  // May the window close now? When not, the question is put to the topmost
  // viewer with unsaved work.
  bool allowClose();
  // Disposes every open viewer (program end).
  void disposeAll();

  int openViewers() const { return static_cast<int>(guards_.size()); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowCloseGuard();
  void watch(QWindow* window);

  QList<QPointer<ViewerLeaveGuard>> guards_;
  QList<QPointer<QWindow>> windows_;
};

}  // namespace folvane::app
