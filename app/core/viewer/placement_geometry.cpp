/*
 * Converts drags in pixels into new page-fraction rectangles or a font factor. Each function is
 * pure: it scales up by the drawn page size, applies the travel and its limits, and divides back.
 * A page without a drawn size returns the input unchanged, or a factor of 1, instead of dividing
 * by zero.
 */
#include "core/viewer/placement_geometry.h"

#include "core/edit_session/session_clamp.h"

namespace folvane::app {

double handleRoom(bool selected, double width, double height) {
  return selected && (width < 40 || height < 40) ? 12 : 0;
}

QRectF movedRect(const QRectF& start, QPointF travel, QSizeF drawn) {
  if (drawn.width() <= 0 || drawn.height() <= 0) return start;
  return start.translated(travel.x() / drawn.width(), travel.y() / drawn.height());
}

double textResizeFactor(double travel, double startWidth, double drawnWidth) {
  const double w0 = startWidth * drawnWidth;
  if (!(w0 > 0)) return 1;
  // A box of 0.25 on a page 400 wide is 100 pixels, so a travel of 50 gives 1.5 and -100 stops at
  // 0.05.
  return clampValue((travel + w0) / w0, 0.05, 20);
}

QRectF resizedField(const QRectF& rect, QPointF delta, QSizeF drawn) {
  const double w = drawn.width(), h = drawn.height();
  if (w <= 0 || h <= 0) return rect;
  // clampValue gives the upper bound when the bounds cross.
  const double width = clampValue(rect.width() * w + delta.x(), 16, w);
  const double height = clampValue(rect.height() * h + delta.y(), 8, h);
  return {rect.left(), rect.top(), width / w, height / h};
}

QRectF resizedKeepingAspect(const QRectF& rect, double dx, double aspect, QSizeF drawn) {
  const double w = drawn.width(), h = drawn.height();
  if (w <= 0 || h <= 0 || !(aspect > 0)) return rect;
  const double width = clampValue(rect.width() * w + dx, 24, w);
  // Only the width is limited; the height follows, so 120 wide at aspect 2 becomes 60 high.
  const double height = width / aspect;
  return {rect.left(), rect.top(), width / w, height / h};
}

}  // namespace folvane::app
