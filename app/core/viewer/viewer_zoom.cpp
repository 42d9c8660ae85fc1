/*
 * Works out the zoom factor and the page layout that belongs to it. onViewport must come first:
 * until a size is known no layout exists, and setZoom only records the fit mode. After that, the
 * step and fit methods all go through setZoom, which builds the new layout, derives the scroll
 * offsets from the old and new layouts, and then swaps them. Layouts are replaced, never altered,
 * so a holder of sharedLayout() keeps a consistent one.
 */
#include "core/viewer/viewer_zoom.h"

#include <algorithm>
#include <cmath>

namespace folvane::app {

ViewerZoom::ViewerZoom(PageSizes pages) : pages_(std::move(pages)) {}

void ViewerZoom::setPages(PageSizes pages) {
  pages_ = std::move(pages);
  // The reset is needed because ensureLayout compares zoom, width and margin but not the pages,
  // and would keep the old layout.
  layout_.reset();
  ensureLayout();
}

PageLayout ViewerZoom::layoutFor(double zoom) const {
  return PageLayout(pages_, zoom, areaWidth_, columnMargin(areaWidth_), columnGap(areaWidth_));
}

double ViewerZoom::fitZoomFor(FitMode mode) const { return fitZoom(mode, pages_, areaWidth_, areaHeight_); }

void ViewerZoom::ensureLayout() {
  if (!ready_) return;
  if (layout_ && layout_->zoom() == zoom_ && layout_->viewportWidth() == areaWidth_ &&
      layout_->margin() == columnMargin(areaWidth_)) {
    return;
  }
  layout_ = std::make_shared<const PageLayout>(layoutFor(zoom_));
}

bool ViewerZoom::onViewport(double width, double height) {
  if (width == areaWidth_ && height == areaHeight_) return false;
  areaWidth_ = width;
  areaHeight_ = height;
  if (!ready_) {
    ready_ = true;
    const double fitted = fitZoomFor(FitMode::width);
    zoom_ = std::min(fitted, kMaxStartZoom);
    // A fit of 0.9 starts at 0.9 and keeps following the width. A fit of 2.0 starts at 1.25 with
    // no fit mode, so later resizes leave the zoom alone.
    fit_ = zoom_ == fitted ? FitMode::width : FitMode::none;
  } else if (fit_ != FitMode::none) {
    zoom_ = fitZoomFor(fit_);
  }
  zoom_ = clampZoom(zoom_);
  ensureLayout();
  return true;
}

std::optional<ScrollOffsets> ViewerZoom::setZoom(double value, FitMode fit, std::optional<AreaPoint> focal,
                                                 ScrollOffsets current) {
  if (std::isnan(value)) return std::nullopt;
  const double z = clampZoom(value);
  if (!layout_ || std::abs(z - zoom_) < 0.0001) {
    fit_ = fit;
    return std::nullopt;
  }
  const AreaPoint f = focal.value_or(AreaPoint{areaWidth_ / 2, areaHeight_ / 2});
  const double v = current.vertical;
  const double h = current.horizontal;
  const PageLayout& old = *layout_;
  std::optional<ScrollOffsets> target;
  auto next = std::make_shared<const PageLayout>(layoutFor(z));
  if (old.pageCount() > 0) {
    const int p = old.pageAt(v + f.y);
    // The focal point as a fraction of its page's height; the room beyond 0 and 1 covers points in
    // the gaps. With a top of 100 and a height of 800, position 500 gives 0.5.
    const double within = std::clamp((v + f.y - old.top(p)) / old.height(p), -0.2, 1.2);
    const double vNew = next->top(p) + within * next->height(p) - f.y;
    // The distance from the column's centre is turned into points at the old zoom and back at the
    // new one: 100 pixels right of centre at zoom 1 becomes 200 at zoom 2.
    const double hNew = next->contentWidth() / 2 +
                        (h + f.x - old.contentWidth() / 2) / (old.zoom() * kPixelsPerPoint) * (z * kPixelsPerPoint) -
                        f.x;
    target = ScrollOffsets{vNew, hNew};
  } else {
    target = ScrollOffsets{0, 0};
  }
  zoom_ = z;
  fit_ = fit;
  // Comes after the offsets are computed, because old refers to the layout that is released here.
  layout_ = std::move(next);
  return target;
}

std::optional<ScrollOffsets> ViewerZoom::zoomIn(ScrollOffsets current) {
  return setZoom(nextZoomStep(true, zoom_), FitMode::none, std::nullopt, current);
}

std::optional<ScrollOffsets> ViewerZoom::zoomOut(ScrollOffsets current) {
  return setZoom(nextZoomStep(false, zoom_), FitMode::none, std::nullopt, current);
}

std::optional<ScrollOffsets> ViewerZoom::fitWidth(ScrollOffsets current) {
  return setZoom(fitZoomFor(FitMode::width), FitMode::width, std::nullopt, current);
}

std::optional<ScrollOffsets> ViewerZoom::fitPage(ScrollOffsets current) {
  return setZoom(fitZoomFor(FitMode::page), FitMode::page, std::nullopt, current);
}

}  // namespace folvane::app
