// The page canvas as QML sees it: the zoom and its layout, the scroll
// offsets of the page area, the current page, the rows that exist, the pages
// the renderer should keep, and the gestures that change the zoom. The QML
// page area reports its size and offsets here and scrolls where this asks.
#pragma once

#include <memory>

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include "core/viewer/page_pinch.h"
#include "core/viewer/row_range_model.h"
#include "core/viewer/viewer_zoom.h"

namespace folvane::app {

// The listed rows of the page column, with where each page sits in its row.
class PageRowsModel : public RowRangeModel {
  Q_OBJECT
 public:
  enum { PageXRole = FirstExtraRole, PageYRole, PageWidthRole, PageHeightRole };
  using RowRangeModel::RowRangeModel;
  void setLayout(const PageLayout* layout) {
    layout_ = layout;
    setRows(layout);
  }

 protected:
  QVariant extraData(int row, int role) const override;
  QHash<int, QByteArray> extraRoleNames() const override;

 private:
  const PageLayout* layout_ = nullptr;
};

class PageCanvasModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
  Q_PROPERTY(QString fitMode READ fitModeName NOTIFY zoomChanged)
  Q_PROPERTY(int pageCount READ pageCount NOTIFY layoutChanged)
  Q_PROPERTY(double totalHeight READ totalHeight NOTIFY layoutChanged)
  Q_PROPERTY(double contentWidth READ contentWidth NOTIFY layoutChanged)
  Q_PROPERTY(int currentPage READ currentPage NOTIFY currentPageChanged)
  Q_PROPERTY(bool ctrlDown READ ctrlDown WRITE setCtrlDown NOTIFY ctrlDownChanged)
  Q_PROPERTY(bool pinching READ pinching NOTIFY pinchChanged)
  Q_PROPERTY(double pinchScale READ pinchScale NOTIFY pinchChanged)
  Q_PROPERTY(QPointF pinchFocal READ pinchFocal NOTIFY pinchChanged)
  Q_PROPERTY(bool scrollEnabled READ scrollEnabled NOTIFY scrollEnabledChanged)
  Q_PROPERTY(QObject* rows READ rows CONSTANT)

 public:
  explicit PageCanvasModel(QObject* parent = nullptr);

  // The document's page sizes in display order; a new order keeps the zoom.
  void setPages(PageSizes pages);

  double zoom() const { return zoom_.zoom(); }
  FitMode fitMode() const { return zoom_.fit(); }
  QString fitModeName() const;
  int pageCount() const { return layout_ ? layout_->pageCount() : static_cast<int>(zoom_.pages().size()); }
  double totalHeight() const { return layout_ ? layout_->totalHeight() : 0; }
  double contentWidth() const { return layout_ ? layout_->contentWidth() : zoom_.areaWidth(); }
  const PageLayout* layout() const { return layout_.get(); }
  int currentPage() const { return currentPage_; }
  bool ctrlDown() const { return ctrlDown_; }
  void setCtrlDown(bool down);
  bool pinching() const { return pinch_.running(); }
  double pinchScale() const { return pinch_.scale(); }
  QPointF pinchFocal() const { return {pinch_.focal().x, pinch_.focal().y}; }
  // No drag, wheel or trackpad scrolling while Control is held or a pinch runs.
  bool scrollEnabled() const { return !ctrlDown_ && !pinch_.running(); }
  PageRowsModel* rows() const { return rows_; }
  ScrollOffsets offsets() const { return offsets_; }
  RowRange visible() const { return visible_; }

  // The page area laid out at this size (its largest size).
  Q_INVOKABLE void onViewport(double width, double height);
  // The page area scrolled to these offsets.
  Q_INVOKABLE void onScroll(double vertical, double horizontal);

  Q_INVOKABLE void setZoom(double value);
  Q_INVOKABLE void setZoomAt(double value, double x, double y);
  Q_INVOKABLE void zoomIn();
  Q_INVOKABLE void zoomOut();
  Q_INVOKABLE void fitWidth();
  Q_INVOKABLE void fitPage();
  // A wheel turn while Control is held: zooms about the pointer and answers
  // true; otherwise false and the wheel is left to scrolling. dy: logical
  // pixels, positive downwards.
  Q_INVOKABLE bool wheel(double dy, double x, double y);
  // A trackpad or touch-pad pinch delivered as one scale signal.
  Q_INVOKABLE void scaleBy(double scale, double x, double y);

  Q_INVOKABLE void goToPage(int page, bool animate = true);
  Q_INVOKABLE void scrollBy(double dy);
  // Page Up/Down and Space: 0.9 of the area's height.
  Q_INVOKABLE void scrollByPage(int direction);

  Q_INVOKABLE void pointerPressed(int id, double x, double y, bool touch);
  Q_INVOKABLE void pointerMoved(int id, double x, double y);
  Q_INVOKABLE void pointerReleased(int id);
  Q_INVOKABLE void trackpadUpdated(double scale, double x, double y);
  Q_INVOKABLE void trackpadEnded();

  // The page area and how far the column can scroll, for the viewer's
  // editing operations.
  double areaWidth() const { return zoom_.areaWidth(); }
  double areaHeight() const { return zoom_.areaHeight(); }
  double maxVerticalOffset() const { return maxVertical(); }
  double maxHorizontalOffset() const { return maxHorizontal(); }
  // Brings an area of a page (page fractions) into view.
  void revealArea(int page, const QRectF& rect, double topBand);

  // A mouse wheel reports angles (120 a notch); a trackpad reports pixels.
  static double wheelPixels(double angleDeltaY, double pixelDeltaY);

 signals:
  void zoomChanged();
  void layoutChanged();
  void currentPageChanged();
  void ctrlDownChanged();
  void pinchChanged();
  void scrollEnabledChanged();
  // Set the offsets at once (after a zoom: the new column is laid out).
  void jumpRequested(double vertical, double horizontal);
  // Scroll the column there in durationMs; cubic: ease-out cubic, else ease-out.
  void glideRequested(double vertical, int durationMs, bool cubic);
  // Scroll sideways there in durationMs, ease-out cubic.
  void sideGlideRequested(double horizontal, int durationMs);
  // The pages the renderer should render and keep first.
  void visiblePagesChanged(int first, int last);

 private:
  // Takes the zoom's current layout; answers whether it was a new one.
  bool adoptLayout();
  void applyZoom(const std::optional<ScrollOffsets>& target);
  void updateVisible();
  void setCurrentPage(int page);
  void commitPinch(const PinchEnd& end);
  double maxVertical() const;
  double maxHorizontal() const;

  ViewerZoom zoom_;
  std::shared_ptr<const PageLayout> layout_;
  PagePinch pinch_;
  PageRowsModel* rows_;
  ScrollOffsets offsets_;
  RowRange visible_;
  // After a jump to rows not built, the rows around those in view follow
  // once the jump has been drawn.
  QTimer rowsAround_;
  int currentPage_ = 0;
  bool ctrlDown_ = false;
};

}  // namespace folvane::app
