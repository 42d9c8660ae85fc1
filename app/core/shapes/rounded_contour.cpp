/*
 * Describes a rounded rectangle as a row of lines and quarter arcs with known lengths, so that a
 * distance along the outline can be turned into a point or a piece of path. The constructor lays
 * the segments down in walking order, and pointAt() and appendPiece() rely on that order.
 * dashStretches() divides a length into dashes, and dashedOutline() joins both into one path.
 */
#include "core/shapes/rounded_contour.h"

#include <QtMath>
#include <algorithm>

namespace folvane::app {
namespace {

// Degrees of a quarter arc walked clockwise on screen (negative in QPainterPath).
constexpr qreal kQuarter = -90.0;

}  // namespace

// A 100 × 40 box with radius 12 gives lines of 76, 16, 76 and 16 and four arcs of about 18.85,
// some 259.4 in all.
RoundedContour::RoundedContour(const QRectF& rect, qreal radius) {
  const QRectF r = rect.normalized();
  _radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  const qreal k = _radius;
  const qreal arcLength = M_PI / 2 * k;
  auto line = [this](QPointF a, QPointF b) {
    _segments.append({false, a, b, {}, 0, QLineF(a, b).length()});
  };
  auto arc = [this, k, arcLength](QPointF centre, qreal startAngle) {
    // Without a radius there are no arcs, and the lines meet in the corners.
    if (k > 0) _segments.append({true, {}, {}, centre, startAngle, arcLength});
  };
  line({r.left() + k, r.top()}, {r.right() - k, r.top()});
  arc({r.right() - k, r.top() + k}, 90);
  line({r.right(), r.top() + k}, {r.right(), r.bottom() - k});
  arc({r.right() - k, r.bottom() - k}, 0);
  line({r.right() - k, r.bottom()}, {r.left() + k, r.bottom()});
  arc({r.left() + k, r.bottom() - k}, -90);
  line({r.left(), r.bottom() - k}, {r.left(), r.top() + k});
  arc({r.left() + k, r.top() + k}, 180);
  for (const Segment& s : _segments) _length += s.length;
}

QPointF RoundedContour::pointAt(qreal distance) const {
  for (const Segment& s : _segments) {
    // The last segment also takes a distance past the end; clamping then yields the contour's
    // starting point.
    if (distance <= s.length || &s == &_segments.back()) {
      const qreal f = s.length > 0 ? std::clamp(distance / s.length, 0.0, 1.0) : 0.0;
      if (!s.arc) return s.start + (s.end - s.start) * f;
      const qreal angle = qDegreesToRadians(s.startAngle + kQuarter * f);
      // The sine is negated because y grows downwards on screen: 90 degrees is the point above the
      // centre.
      return s.centre + QPointF(std::cos(angle), -std::sin(angle)) * _radius;
    }
    distance -= s.length;
  }
  return {};
}

// Takes from each segment the part between a and b that overlaps the stretch. In the 100 × 40
// example, 70 to 90 gives the top line up to 76 and then 14 of the 18.85 of the first arc, a sweep
// of about 67 degrees.
void RoundedContour::appendPiece(QPainterPath& path, qreal from, qreal to) const {
  path.moveTo(pointAt(from));
  qreal offset = 0;
  for (const Segment& s : _segments) {
    const qreal a = std::max(from, offset);
    const qreal b = std::min(to, offset + s.length);
    offset += s.length;
    // Also skips segments of length 0, which the divisions below could not take.
    if (b <= a) continue;
    if (!s.arc) {
      path.lineTo(s.start + (s.end - s.start) * ((b - (offset - s.length)) / s.length));
      continue;
    }
    const qreal f0 = (a - (offset - s.length)) / s.length;
    const qreal f1 = (b - (offset - s.length)) / s.length;
    const QRectF box(s.centre.x() - _radius, s.centre.y() - _radius, 2 * _radius, 2 * _radius);
    path.arcTo(box, s.startAngle + kQuarter * f0, kQuarter * (f1 - f0));
  }
}

QList<std::pair<qreal, qreal>> dashStretches(qreal length, qreal dash, qreal gap) {
  QList<std::pair<qreal, qreal>> stretches;
  if (dash <= 0 || length <= 0) return stretches;
  // The step stays above 0, without which the loop would not end. Length 25, dash 6 and gap 5 give
  // 0–6, 11–17 and 22–25.
  const qreal step = dash + std::max<qreal>(gap, 0);
  for (qreal d = 0; d < length; d += step) stretches.append({d, std::min(d + dash, length)});
  return stretches;
}

QPainterPath dashedOutline(const QSizeF& size, qreal radius, qreal dash, qreal gap, qreal strokeWidth) {
  const qreal inset = strokeWidth / 2;
  const QRectF rect(inset, inset, size.width() - strokeWidth, size.height() - strokeWidth);
  QPainterPath path;
  if (rect.width() <= 0 || rect.height() <= 0) return path;
  const RoundedContour contour(rect, radius);
  for (const auto& [from, to] : dashStretches(contour.length(), dash, gap)) contour.appendPiece(path, from, to);
  return path;
}

}  // namespace folvane::app
