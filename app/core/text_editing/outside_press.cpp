#include "core/text_editing/outside_press.h"

#include <QMouseEvent>
#include <QQuickWindow>
#include <QTouchEvent>
#include <algorithm>

namespace folvane::app {

namespace {

// Whether a shown item that keeps the editing (the style bar, its menus)
// lies under the point. Every shown item is looked at, not only the topmost
// one: a passive item drawn over the window (a backdrop, a fading cover)
// takes no presses but would hide the bar from a topmost-only search.
bool keepsEditingAt(QQuickItem* item, const QPointF& scenePos) {
  if (!item->isVisible() || item->opacity() <= 0) return false;
  if (item->property("keepsTextEditing").toBool() && item->contains(item->mapFromScene(scenePos))) return true;
  const QList<QQuickItem*> children = item->childItems();
  return std::any_of(children.begin(), children.end(),
                     [&](QQuickItem* child) { return keepsEditingAt(child, scenePos); });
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
  return !keepsEditingAt(item->window()->contentItem(), scenePos);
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
