/*
 * Limits numbers and page-fraction rectangles to their ranges and tests coordinates for being
 * finite.
 */
#include "core/edit_session/session_clamp.h"

#include <algorithm>
#include <cmath>

namespace folvane::app {

double clampValue(double value, double lower, double upper) {
  if (upper < lower) return upper;
  if (std::isnan(value)) return lower;
  return std::min(std::max(value, lower), upper);
}

bool isFinitePoint(const QPointF& point) { return std::isfinite(point.x()) && std::isfinite(point.y()); }

// The right and bottom edges are sums that can overflow: x and width of 1e308 are both finite, yet
// right() is infinite.
bool isFiniteRect(const QRectF& rect) {
  return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
         std::isfinite(rect.height()) && std::isfinite(rect.right()) && std::isfinite(rect.bottom());
}

QRectF clampRect(const QRectF& rect) {
  const double width = clampValue(rect.width(), 0.005, 1);
  const double height = clampValue(rect.height(), 0.005, 1);
  // The size is settled first since it sets the room left: left 0.9 with width 0.3 becomes 0.7.
  const double left = clampValue(rect.left(), 0, 1 - width);
  const double top = clampValue(rect.top(), 0, 1 - height);
  return QRectF(left, top, width, height);
}

}  // namespace folvane::app
