/*
 * Converts pointer positions in pixels to page fractions by dividing by the drawn page size, and
 * finds the text box under a point. The functions keep no state: the result depends only on the
 * arguments. The caller therefore holds whatever a gesture needs between two events, such as the
 * rectangle a move started from.
 */
#include "core/redaction/redact_gestures.h"

#include <cmath>

#include "core/edit_session/session_clamp.h"

namespace folvane::app::redact {

namespace {

double fraction(double pixels, double extent) {
  // A page without extent gives 0 instead of a division by zero.
  return extent > 0 ? clampValue(pixels / extent, 0, 1) : 0;
}

}  // namespace

std::optional<QRectF> dragMark(const QPointF& from, const QPointF& to, const QSizeF& size) {
  // Comparisons with NaN are false, so such a point would slip through the minimum size test
  // below.
  if (!isFinitePoint(from) || !isFinitePoint(to)) return std::nullopt;
  if (std::abs(to.x() - from.x()) < kMinDragPx || std::abs(to.y() - from.y()) < kMinDragPx) return std::nullopt;
  // min and max make the direction irrelevant: from (300, 50) to (100, 150) on a 400 by 200 page
  // gives left 0.25, top 0.25, right 0.75 and bottom 0.75.
  const double left = fraction(std::min(from.x(), to.x()), size.width());
  const double top = fraction(std::min(from.y(), to.y()), size.height());
  const double right = fraction(std::max(from.x(), to.x()), size.width());
  const double bottom = fraction(std::max(from.y(), to.y()), size.height());
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::optional<int> textItemAt(const QPointF& point, const QList<QRectF>& items) {
  std::optional<int> best;
  double bestArea = 0;
  for (int i = 0; i < items.size(); ++i) {
    const QRectF& r = items[i];
    const double right = r.x() + r.width();
    const double bottom = r.y() + r.height();
    const bool inside = point.x() >= r.x() - 0.002 && point.x() < right + 0.002 && point.y() >= r.y() - 0.002 &&
                        point.y() < bottom + 0.002;
    if (!inside) continue;
    const double area = r.width() * r.height();
    if (!best || area < bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}

QRectF clickedItemMark(const QRectF& item) { return item.adjusted(-0.002, -0.001, 0.002, 0.001); }

QRectF movedMark(const QRectF& start, const QPointF& offset, const QSizeF& size) {
  const double dx = size.width() > 0 ? offset.x() / size.width() : 0;
  const double dy = size.height() > 0 ? offset.y() / size.height() : 0;
  return start.translated(dx, dy);
}

QRectF resizedMark(const QRectF& rect, double dx, double dy, const QSizeF& size) {
  // On a page 400 px wide, a width of 0.2 with dx 40 becomes 0.3; with left at 0.8 the limit is
  // 0.2.
  const double w = size.width() > 0 ? rect.width() + dx / size.width() : rect.width();
  const double h = size.height() > 0 ? rect.height() + dy / size.height() : rect.height();
  return QRectF(rect.left(), rect.top(), clampValue(w, 0.005, 1 - rect.left()), clampValue(h, 0.005, 1 - rect.top()));
}

}  // namespace folvane::app::redact
