/*
 * Turns page sizes in points into pixel positions for a column of pages, scaled by the zoom. The
 * constructor walks the pages once and stores each top, width and height; the row and centring
 * queries then only read those arrays. Indexes are not checked, so a caller must pass one below
 * the page count. The two fit functions work the other way, from the available area to a zoom, and
 * need no layout.
 */
#include "core/viewer/page_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace folvane::app {

double layoutPoints(double side) { return std::isfinite(side) ? std::max(side, 1.0) : 1.0; }

PageLayout::PageLayout(const PageSizes& pages, double zoom, double viewportWidth, double margin, double gap)
    : zoom_(zoom), viewportWidth_(viewportWidth), margin_(margin), gap_(gap) {
  const double s = zoom * kPixelsPerPoint;
  const std::size_t n = pages.size();
  tops_.resize(n);
  widths_.resize(n);
  heights_.resize(n);
  double y = margin;
  double maxWidth = 0;
  for (std::size_t i = 0; i < n; ++i) {
    tops_[i] = y;
    widths_[i] = layoutPoints(pages[i].width) * s;
    heights_[i] = layoutPoints(pages[i].height) * s;
    maxWidth = std::max(maxWidth, widths_[i]);
    // At scale 1 with margin 10, gap 8 and two pages 100 pixels high, the tops are 10 and 118 and
    // the total is 228.
    y += heights_[i] + (i + 1 == n ? margin : gap);
  }
  totalHeight_ = n > 0 ? y : 0;
  // Never narrower than the viewport, so narrow pages are still centred in it.
  contentWidth_ = std::max(viewportWidth, maxWidth + 2 * margin);
}

int PageLayout::pageAt(double y) const { return rowAt(*this, y); }

double PageLayout::left(int i) const { return (contentWidth_ - widths_[i]) / 2; }

double PageLayout::rowTop(int i) const { return i == 0 ? 0 : tops_[i] - gap_ / 2; }

double PageLayout::extent(int i) const {
  // Ends exactly where the next row begins, so rows leave no hole: in the example above, row 0
  // ends at 110 + 4 = 114 = 118 - 4.
  const double end = i + 1 == pageCount() ? totalHeight_ : tops_[i] + heights_[i] + gap_ / 2;
  return end - rowTop(i);
}

double PageLayout::fitWidthZoom(const PageSizes& pages, double viewportWidth, double margin) {
  double widest = 0;
  for (const auto& p : pages) widest = std::max(widest, layoutPoints(p.width));
  if (widest <= 0) return 1;
  return (viewportWidth - 2 * margin) / (widest * kPixelsPerPoint);
}

double PageLayout::fitPageZoom(const PageSizes& pages, double width, double height, double margin) {
  if (pages.empty()) return 1;
  double zoom = std::numeric_limits<double>::infinity();
  for (const auto& p : pages) {
    const double byWidth = (width - 2 * margin) / (layoutPoints(p.width) * kPixelsPerPoint);
    const double byHeight = (height - 2 * margin) / (layoutPoints(p.height) * kPixelsPerPoint);
    // The tightest side of the most demanding page decides for the whole document.
    zoom = std::min(zoom, std::min(byWidth, byHeight));
  }
  return std::isfinite(zoom) ? zoom : 1;
}

}  // namespace folvane::app
