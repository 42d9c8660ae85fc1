#include "core/viewer/page_gesture_area.h"

#include <QNativeGestureEvent>
#include <QQuickWindow>
#include <QTouchEvent>
#include <QWheelEvent>

namespace folvane::app {

PageGestureArea::PageGestureArea(QQuickItem* parent) : QQuickItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

void PageGestureArea::setCanvas(PageCanvasModel* canvas) {
  if (canvas == canvas_) return;
  canvas_ = canvas;
  emit canvasChanged();
}

void PageGestureArea::itemChange(ItemChange change, const ItemChangeData& value) {
  if (change == ItemSceneChange) {
    if (window_) window_->removeEventFilter(this);
    window_ = value.window;
    if (window_) window_->installEventFilter(this);
  }
  QQuickItem::itemChange(change, value);
}

bool PageGestureArea::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      watchTouches(static_cast<const QTouchEvent*>(event));
      break;
    default:
      break;
  }
  return QQuickItem::eventFilter(watched, event);
}

void PageGestureArea::watchTouches(const QTouchEvent* touch) {
  if (!canvas_ || !isVisible()) return;
  const bool cancelled = touch->type() == QEvent::TouchCancel;
  for (const QEventPoint& point : touch->points()) {
    const QPointF at = mapFromScene(point.scenePosition());
    if (cancelled || point.state() == QEventPoint::Released) {
      canvas_->pointerReleased(point.id());
    } else if (point.state() == QEventPoint::Pressed) {
      // Only fingers that go down on the page area take part.
      if (contains(at)) canvas_->pointerPressed(point.id(), at.x(), at.y(), true);
    } else if (point.state() == QEventPoint::Updated) {
      canvas_->pointerMoved(point.id(), at.x(), at.y());
    }
  }
}

void PageGestureArea::wheelEvent(QWheelEvent* event) {
  if (!canvas_) {
    event->ignore();
    return;
  }
  const double dy = PageCanvasModel::wheelPixels(event->angleDelta().y(), event->pixelDelta().y());
  const QPointF at = event->position();
  if (dy != 0 && canvas_->wheel(dy, at.x(), at.y())) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool PageGestureArea::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture && canvas_) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    const QPointF at = mapFromScene(gesture->scenePosition());
    switch (gesture->gestureType()) {
      case Qt::BeginNativeGesture:
        trackpadScale_ = 1;
        break;
      case Qt::ZoomNativeGesture:
        trackpadScale_ *= 1 + gesture->value();
        canvas_->trackpadUpdated(trackpadScale_, at.x(), at.y());
        event->accept();
        return true;
      case Qt::EndNativeGesture:
        trackpadScale_ = 1;
        canvas_->trackpadEnded();
        break;
      default:
        break;
    }
  }
  return QQuickItem::event(event);
}

}  // namespace folvane::app
