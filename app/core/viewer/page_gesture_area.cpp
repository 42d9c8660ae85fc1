/*
 * Feeds touch, wheel and trackpad zoom events to the canvas model, in this item's own coordinates.
 * Touches on child items are watched through the event filter and then passed to the base class,
 * while a wheel event is accepted only if the canvas used it to zoom. Without a canvas, events
 * take their normal course.
 */
#include "core/viewer/page_gesture_area.h"

#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QWheelEvent>

namespace folvane::app {

PageGestureArea::PageGestureArea(QQuickItem* parent) : QQuickItem(parent) {
  setFiltersChildMouseEvents(true);
  setAcceptTouchEvents(true);
  setAcceptedMouseButtons(Qt::NoButton);
}

void PageGestureArea::setCanvas(PageCanvasModel* canvas) {
  if (canvas == canvas_) return;
  canvas_ = canvas;
  emit canvasChanged();
}

void PageGestureArea::watchTouches(const QEvent* event) {
  if (!canvas_) return;
  const auto* touch = static_cast<const QTouchEvent*>(event);
  for (const QEventPoint& point : touch->points()) {
    const QPointF at = mapFromScene(point.scenePosition());
    switch (point.state()) {
      case QEventPoint::Pressed:
        canvas_->pointerPressed(point.id(), at.x(), at.y(), true);
        break;
      case QEventPoint::Updated:
        canvas_->pointerMoved(point.id(), at.x(), at.y());
        break;
      case QEventPoint::Released:
        canvas_->pointerReleased(point.id());
        break;
      default:
        break;
    }
  }
  // A cancelled sequence brings no release event of its own, so the points it lists are let go
  // here; otherwise the pinch would go on counting them as down.
  if (event->type() == QEvent::TouchCancel) {
    for (const QEventPoint& point : touch->points()) canvas_->pointerReleased(point.id());
  }
}

bool PageGestureArea::childMouseEventFilter(QQuickItem* item, QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
      watchTouches(event);
      break;
    default:
      break;
  }
  return QQuickItem::childMouseEventFilter(item, event);
}

void PageGestureArea::touchEvent(QTouchEvent* event) {
  // Touches that reach the area itself (no page under them).
  watchTouches(event);
  event->ignore();
}

void PageGestureArea::wheelEvent(QWheelEvent* event) {
  if (!canvas_) {
    event->ignore();
    return;
  }
  const double dy = PageCanvasModel::wheelPixels(event->angleDelta().y(), event->pixelDelta().y());
  const QPointF at = event->position();
  // A purely sideways turn has dy 0 and is left to scrolling, even while Control is held.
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
        // Each event carries only the change since the last one, while the canvas is given the
        // scale since the gesture began. Two steps of 0.1 give 1.1 and then 1.21. Begin and end
        // both reset the product to 1, so no gesture inherits the scale of the one before.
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
