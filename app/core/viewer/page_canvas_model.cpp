/*
 * Answers size, scroll, zoom and gesture calls by working out a layout, a current page and a range
 * of built rows, and asks the view to move by signal. Zoom changes end in applyZoom, which takes
 * the new layout before it announces the zoom and the scroll target. offsets_ is written by the
 * view's reports in onScroll and by the clamping after a zoom or resize; page jumps, scroll steps
 * and reveals only emit a request and wait for onScroll. Methods that need a layout return early
 * while there is none.
 */
#include "core/viewer/page_canvas_model.h"

#include "core/viewer/reveal_area.h"

#include <algorithm>
#include <cmath>

#include "core/viewer/page_column.h"

namespace folvane::app {

namespace {

// Wheel zoom factor per logical pixel of scrolling: 100 pixels up zoom in by
// about 1.197.
constexpr double kWheelZoomBase = 1.0018;
// A mouse wheel notch (120 eighths of a degree) counts as 100 pixels.
constexpr double kPixelsPerNotch = 100;
constexpr int kGoToPageMs = 260;
constexpr int kScrollStepMs = 120;
// How long after a jump the rows around the ones in view are built: enough
// for the frame that shows the jump, short enough to be there before the
// next scroll step lands.
constexpr int kRowsAroundMs = 40;

}  // namespace

QVariant PageRowsModel::extraData(int row, int role) const {
  if (!layout_) return {};
  switch (role) {
    case PageXRole:
      return layout_->left(row);
    case PageYRole:
      // The page's top is measured inside its row, not in the column: a page at 520 in a row
      // starting at 500 gives 20.
      return layout_->top(row) - layout_->rowTop(row);
    case PageWidthRole:
      return layout_->width(row);
    case PageHeightRole:
      return layout_->height(row);
    default:
      return {};
  }
}

QHash<int, QByteArray> PageRowsModel::extraRoleNames() const {
  return {{PageXRole, "pageX"}, {PageYRole, "pageY"}, {PageWidthRole, "pageWidth"}, {PageHeightRole, "pageHeight"}};
}

PageCanvasModel::PageCanvasModel(QObject* parent) : QObject(parent), rows_(new PageRowsModel(this)) {
  rowsAround_.setSingleShot(true);
  rowsAround_.setInterval(kRowsAroundMs);
  connect(&rowsAround_, &QTimer::timeout, this, &PageCanvasModel::updateVisible);
}

void PageCanvasModel::setPages(PageSizes pages) {
  zoom_.setPages(std::move(pages));
  // adoptLayout emits the signal itself when it takes a new layout, so it is sent here only when
  // it did not. Without a layout, pageCount reads the zoom's page list, which has just been
  // replaced.
  if (!adoptLayout()) emit layoutChanged();  // the page count changed
  updateVisible();
}

QString PageCanvasModel::fitModeName() const {
  switch (zoom_.fit()) {
    case FitMode::width:
      return QStringLiteral("width");
    case FitMode::page:
      return QStringLiteral("page");
    case FitMode::none:
      break;
  }
  return QStringLiteral("none");
}

void PageCanvasModel::setCtrlDown(bool down) {
  if (down == ctrlDown_) return;
  // scrollEnabled depends on Control and on the pinch together, so it is compared before and
  // after: pressing Control during a pinch leaves it false and sends no signal.
  const bool couldScroll = scrollEnabled();
  ctrlDown_ = down;
  emit ctrlDownChanged();
  if (couldScroll != scrollEnabled()) emit scrollEnabledChanged();
}

// A column of 600 in an area of 800 gives 0, not -200, which keeps the upper bound of the clamps
// below from falling under their lower bound.
double PageCanvasModel::maxVertical() const { return std::max(totalHeight() - zoom_.areaHeight(), 0.0); }

double PageCanvasModel::maxHorizontal() const { return std::max(contentWidth() - zoom_.areaWidth(), 0.0); }

bool PageCanvasModel::adoptLayout() {
  auto current = zoom_.sharedLayout();
  if (current == layout_) return false;
  layout_ = std::move(current);
  // The row model holds a bare pointer while layout_ owns the layout, so it gets the new one right
  // after the swap, before layoutChanged lets the view read the rows.
  rows_->setLayout(layout_.get());
  emit layoutChanged();
  return true;
}

void PageCanvasModel::onViewport(double width, double height) {
  const double before = zoom_.zoom();
  if (!zoom_.onViewport(width, height)) return;
  adoptLayout();
  if (zoom_.zoom() != before) emit zoomChanged();
  // A fit that follows the size may shorten the column under the view.
  const ScrollOffsets kept{std::clamp(offsets_.vertical, 0.0, maxVertical()),
                           std::clamp(offsets_.horizontal, 0.0, maxHorizontal())};
  // With a total height of 2000 and an area of 800 the limit is 1200, so an offset of 1500 becomes
  // 1200 and the view is told; offsets still in range cause no jump.
  if (!(kept == offsets_)) {
    offsets_ = kept;
    emit jumpRequested(kept.vertical, kept.horizontal);
  }
  updateVisible();
}

void PageCanvasModel::onScroll(double vertical, double horizontal) {
  offsets_ = {vertical, horizontal};
  if (!layout_ || layout_->pageCount() == 0) return;
  setCurrentPage(currentPageAt(*layout_, vertical, zoom_.areaHeight()));
  updateVisible();
}

void PageCanvasModel::setCurrentPage(int page) {
  if (page == currentPage_) return;
  currentPage_ = page;
  emit currentPageChanged();
}

// Builds the rows for the current offset and reports the pages to render. It also runs when the
// timer fires: the rows in view are built by then, so the ranges overlap and the second branch
// widens them to the full range.
void PageCanvasModel::updateVisible() {
  if (!layout_) return;
  const RowRange built = builtRows(*layout_, offsets_.vertical, zoom_.areaHeight());
  const RowRange rows{rows_->first(), rows_->last()};
  if (!rows.empty() && !overlaps(built, rows)) {
    // A jump past every row built (a search hit, a page number): only the
    // rows in view are built before the frame that shows them.
    rows_->setRange(rowsInView(*layout_, offsets_.vertical, zoom_.areaHeight()));
    // Starting a running timer restarts it, so in a quick series of jumps the surrounding rows
    // wait for the last one.
    rowsAround_.start();
  } else {
    rows_->setRange(built);
  }
  const RowRange visible = visiblePages(*layout_, offsets_.vertical, zoom_.areaHeight());
  if (visible.empty() || visible == visible_) return;
  visible_ = visible;
  emit visiblePagesChanged(visible.first, visible.last);
}

void PageCanvasModel::applyZoom(const std::optional<ScrollOffsets>& target) {
  // The limits used below come from layout_, so the new layout must be in place before the target
  // is clamped. Without a target the zoom is still announced, but offsets and rows stay as they
  // are.
  adoptLayout();
  emit zoomChanged();
  if (!target) return;
  offsets_ = {std::clamp(target->vertical, 0.0, maxVertical()), std::clamp(target->horizontal, 0.0, maxHorizontal())};
  emit jumpRequested(offsets_.vertical, offsets_.horizontal);
  updateVisible();
}

void PageCanvasModel::setZoom(double value) {
  applyZoom(zoom_.setZoom(value, FitMode::none, std::nullopt, offsets_));
}

void PageCanvasModel::setZoomAt(double value, double x, double y) {
  applyZoom(zoom_.setZoom(value, FitMode::none, AreaPoint{x, y}, offsets_));
}

void PageCanvasModel::zoomIn() { applyZoom(zoom_.zoomIn(offsets_)); }

void PageCanvasModel::zoomOut() { applyZoom(zoom_.zoomOut(offsets_)); }

void PageCanvasModel::fitWidth() { applyZoom(zoom_.fitWidth(offsets_)); }

void PageCanvasModel::fitPage() { applyZoom(zoom_.fitPage(offsets_)); }

bool PageCanvasModel::wheel(double dy, double x, double y) {
  if (!ctrlDown_) return false;
  // The exponent makes turns multiply: 100 pixels down scale by about 0.835, which undoes 100
  // pixels up as long as no zoom limit cuts in.
  setZoomAt(zoom_.zoom() * std::pow(kWheelZoomBase, -dy), x, y);
  return true;
}

void PageCanvasModel::scaleBy(double scale, double x, double y) { setZoomAt(zoom_.zoom() * scale, x, y); }

double PageCanvasModel::wheelPixels(double angleDeltaY, double pixelDeltaY) {
  // Pixel deltas win when a device reports both. Qt counts a turn away from the user as positive,
  // hence the minus sign: half a notch up, 60, becomes -50.
  if (pixelDeltaY != 0) return -pixelDeltaY;
  return -angleDeltaY / 120 * kPixelsPerNotch;
}

void PageCanvasModel::goToPage(int page, bool animate) {
  if (!layout_) return;
  const auto jump = goToPageTarget(*layout_, page, animate, offsets_.vertical, maxVertical(), zoom_.areaWidth(),
                                   zoom_.areaHeight());
  if (!jump) return;
  // Set before the view moves, so the page number answers at once; later onScroll reports work it
  // out again from the offset.
  setCurrentPage(jump->page);
  if (jump->animate) {
    emit glideRequested(jump->offset, kGoToPageMs, true);
  } else {
    emit jumpRequested(jump->offset, offsets_.horizontal);
  }
}

void PageCanvasModel::scrollBy(double dy) {
  if (!layout_) return;
  // The step starts from the last reported offset, not from the target of a glide still running.
  emit glideRequested(scrollByTarget(offsets_.vertical, dy, maxVertical()), kScrollStepMs, false);
}

// An area 800 high moves by 720, so 80 of the old view stays visible. Zero counts as down.
void PageCanvasModel::scrollByPage(int direction) { scrollBy((direction < 0 ? -0.9 : 0.9) * zoom_.areaHeight()); }

void PageCanvasModel::pointerPressed(int id, double x, double y, bool touch) {
  const bool couldScroll = scrollEnabled();
  if (pinch_.pointerDown(id, {x, y}, touch)) emit pinchChanged();
  if (couldScroll != scrollEnabled()) emit scrollEnabledChanged();
}

void PageCanvasModel::pointerMoved(int id, double x, double y) {
  if (pinch_.pointerMove(id, {x, y}, zoom_.zoom())) emit pinchChanged();
}

void PageCanvasModel::pointerReleased(int id) { commitPinch(pinch_.pointerUp(id)); }

void PageCanvasModel::trackpadUpdated(double scale, double x, double y) {
  const bool couldScroll = scrollEnabled();
  if (pinch_.trackpadUpdate(scale, {x, y}, zoom_.zoom())) emit pinchChanged();
  if (couldScroll != scrollEnabled()) emit scrollEnabledChanged();
}

void PageCanvasModel::trackpadEnded() { commitPinch(pinch_.trackpadEnd()); }

void PageCanvasModel::commitPinch(const PinchEnd& end) {
  if (!end.ended) return;
  emit pinchChanged();
  // With Control still held, scrolling stays disabled after the pinch, so nothing is announced.
  if (scrollEnabled()) emit scrollEnabledChanged();
  // The zoom is left alone while the pinch runs and changes once here: zoom 1.5 with a final scale
  // of 2 asks for 3.
  if (end.commit) setZoomAt(zoom_.zoom() * end.commit->scale, end.commit->focal.x, end.commit->focal.y);
}

void PageCanvasModel::revealArea(int page, const QRectF& rect, double topBand) {
  if (!layout_) return;
  RevealView view{offsets_.vertical, offsets_.horizontal, zoom_.areaWidth(), zoom_.areaHeight(), maxVertical(),
                  maxHorizontal(), topBand};
  const RevealMove move = revealMove(*layout_, page, rect, view);
  if (move.vertical) {
    if (move.jump) {
      // The jump keeps the current sideways offset, so the horizontal glide below starts from
      // where the view already is.
      emit jumpRequested(*move.vertical, offsets_.horizontal);
    } else {
      emit glideRequested(*move.vertical, 260, true);
    }
  }
  if (move.horizontal) emit sideGlideRequested(*move.horizontal, 260);
}

}  // namespace folvane::app
