// The page area's gesture listener: wraps the scrollable pages and turns
// Control+wheel, touch pinch and trackpad pinch into zoom changes of the page
// canvas. Touches are only watched on their way to the pages, never taken;
// a wheel turn is taken only while Control is held (the pages do not scroll
// then).
#pragma once

#include <QPointer>
#include <QQuickItem>

#include "core/viewer/page_canvas_model.h"

namespace folvane::app {

class PageGestureArea : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(folvane::app::PageCanvasModel* canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)

 public:
  explicit PageGestureArea(QQuickItem* parent = nullptr);

  PageCanvasModel* canvas() const { return canvas_; }
  void setCanvas(PageCanvasModel* canvas);

 signals:
  void canvasChanged();

 protected:
  bool childMouseEventFilter(QQuickItem* item, QEvent* event) override;
  void touchEvent(QTouchEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void watchTouches(const QEvent* event);

  QPointer<PageCanvasModel> canvas_;
  // Trackpad pinch: the scale since the gesture began.
  double trackpadScale_ = 1;
};

}  // namespace folvane::app
