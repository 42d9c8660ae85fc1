/*
 * Computes how far to scroll so that an area of a page becomes visible, without scrolling anything
 * itself. The page fractions are first converted to column positions, then each direction is
 * judged on its own; a direction left unset needs no move.
 */
#include "core/viewer/reveal_area.h"

#include <algorithm>
#include <cmath>

#include "core/viewer/page_layout.h"

namespace folvane::app {

RevealMove revealMove(const PageLayout& layout, int page, const QRectF& rect, const RevealView& view) {
  RevealMove move;
  if (page < 0 || page >= layout.pageCount()) return move;
  const double v = view.vertical;
  const double h = view.height;
  const double y = layout.top(page) + rect.top() * layout.height(page);
  const double b = y + rect.height() * layout.height(page);
  // Both edges must fit, so an area taller than the free band counts as not visible even when part
  // of it shows.
  if (!(y >= v + view.topBand && b <= v + h - 24)) {
    // With a height of 900 and a band of 16, an area at 2000 gives 1700. The inner maximum keeps
    // the upper limit from falling below zero, which std::clamp does not allow.
    const double target = std::clamp(y - std::max(h / 3, view.topBand), 0.0, std::max(view.maxVertical, 0.0));
    move.vertical = target;
    move.jump = std::abs(target - v) >= 3 * h;
  }
  if (view.maxHorizontal > 0) {
    const double u = view.horizontal;
    const double x = layout.left(page) + rect.left() * layout.width(page);
    const double r = x + rect.width() * layout.width(page);
    if (!(x >= u && r <= u + view.width)) move.horizontal = std::clamp(x - view.width / 3, 0.0, view.maxHorizontal);
  }
  return move;
}

}  // namespace folvane::app
