#include "core/text_editing/outside_press.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>

namespace folvane::app {

namespace {

bool keepsEditing(QQuickItem* item) {
  for (QQuickItem* it = item; it; it = it->parentItem()) {
    if (it->property("keepsTextEditing").toBool()) return true;
  }
  return false;
}

// The items under a point, front to back along one path (the deepest last).
QQuickItem* deepestAt(QQuickItem* root, const QPointF& scenePos) {
  QQuickItem* found = nullptr;
  QQuickItem* current = root;
  while (current) {
    const QPointF local = current->mapFromScene(scenePos);
    QQuickItem* child = current->childAt(local.x(), local.y());
    if (!child) break;
    found = child;
    current = child;
  }
  return found;
}

}  // namespace

OutsidePressWatcher::OutsidePressWatcher(QObject* parent) : QObject(parent) {}

OutsidePressWatcher::~OutsidePressWatcher() {
  if (window_) window_->removeEventFilter(this);
}

void OutsidePressWatcher::setItem(QQuickItem* item) {
  if (item_ == item) return;
  if (item_) disconnect(item_, nullptr, this, nullptr);
  item_ = item;
  if (item_) connect(item_, &QQuickItem::windowChanged, this, &OutsidePressWatcher::watchWindow);
  watchWindow();
  emit itemChanged();
}

void OutsidePressWatcher::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  emit enabledChanged();
}

void OutsidePressWatcher::watchWindow() {
  QQuickWindow* window = item_ ? item_->window() : nullptr;
  if (window == window_) return;
  if (window_) window_->removeEventFilter(this);
  window_ = window;
  if (window_) window_->installEventFilter(this);
}

bool OutsidePressWatcher::isOutside(QQuickItem* item, const QPointF& scenePos) {
  if (!item || !item->window()) return false;
  if (item->contains(item->mapFromScene(scenePos))) return false;
  QQuickItem* under = deepestAt(item->window()->contentItem(), scenePos);
  return !keepsEditing(under);
}

bool OutsidePressWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (enabled_ && item_ && watched == window_) {
    std::optional<QPointF> at;
    if (event->type() == QEvent::MouseButtonPress) {
      at = static_cast<QMouseEvent*>(event)->scenePosition();
    } else if (event->type() == QEvent::TouchBegin) {
      const auto* touch = static_cast<QTouchEvent*>(event);
      if (!touch->points().isEmpty()) at = touch->points().first().scenePosition();
    }
    if (at && isOutside(item_, *at)) emit pressedOutside();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace folvane::app
