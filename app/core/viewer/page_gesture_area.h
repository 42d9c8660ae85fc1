// The page area's gesture listener: wraps the scrollable pages and turns
// Control+wheel, touch pinch and trackpad pinch into zoom changes of the page
// canvas. Touches are watched at the window, before any item sees them, and
// never taken: a finger that went down on the page area is followed wherever
// its events are delivered. A wheel turn is taken only while Control is held
// (the pages do not scroll then).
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
  bool eventFilter(QObject* watched, QEvent* event) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void watchTouches(const QTouchEvent* touch);

  QPointer<PageCanvasModel> canvas_;
  QPointer<QQuickWindow> window_;
  // Trackpad pinch: the scale since the gesture began.
  double trackpadScale_ = 1;
};

}  // namespace folvane::app
