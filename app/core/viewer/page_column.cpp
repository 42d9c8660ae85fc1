/*
 * Pure calculations on a layout and the offsets passed in, with no state kept between calls. The
 * caller applies the results.
 */
#include "core/viewer/page_column.h"

#include <algorithm>
#include <cmath>

#include "core/viewer/zoom_rules.h"

namespace folvane::app {

RowRange visiblePages(const PageLayout& layout, double offset, double areaHeight) {
  const int count = layout.pageCount();
  if (count == 0) return {};
  const int first = layout.pageAt(offset);
  const int last = layout.pageAt(offset + areaHeight);
  // Both ends are inclusive: pages 4 to 5 in view give 3 to 7, cut off at the first and last page.
  return {std::max(first - 1, 0), std::min(count - 1, last + 2)};
}

int currentPageAt(const PageLayout& layout, double offset, double areaHeight) {
  return layout.pageAt(offset + areaHeight / 3);
}

RowRange builtRows(const PageLayout& layout, double offset, double areaHeight) {
  return rowsIn(layout, offset - areaHeight, offset + 2 * areaHeight);
}

RowRange rowsInView(const PageLayout& layout, double offset, double areaHeight) {
  return rowsIn(layout, offset, offset + areaHeight);
}

std::optional<PageJump> goToPageTarget(const PageLayout& layout, int page, bool animate, double offset,
                                       double maxOffset, double areaWidth, double areaHeight) {
  const int count = layout.pageCount();
  if (count == 0) return std::nullopt;
  const int p = std::clamp(page, 0, count - 1);
  const double target = std::clamp(layout.top(p) - columnMargin(areaWidth), 0.0, std::max(maxOffset, 0.0));
  // Distance is measured to the clamped target, so with an area of 800 a move under 2400 may
  // glide. The page returned is the clamped one too.
  const bool near = std::abs(target - offset) < 3 * areaHeight;
  return PageJump{p, target, animate && near};
}

double scrollByTarget(double offset, double dy, double maxOffset) {
  return std::clamp(offset + dy, 0.0, std::max(maxOffset, 0.0));
}

}  // namespace folvane::app
