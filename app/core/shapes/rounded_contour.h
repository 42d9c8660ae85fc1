#pragma once
// The outline of a rounded rectangle as one contour that can be walked by
// distance: it starts where the top edge leaves the top-left corner and runs
// clockwise on screen.
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace folvane::app {

class RoundedContour {
 public:
  // The radius is cut to half the shorter side.
  RoundedContour(const QRectF& rect, qreal radius);

  qreal length() const { return _length; }
  QPointF pointAt(qreal distance) const;
  // The stretch of the contour from `from` to `to` (0 <= from <= to <= length),
  // as a sub-path that begins with a move.
  void appendPiece(QPainterPath& path, qreal from, qreal to) const;

 private:
  struct Segment {
    bool arc;
    QPointF start, end;  // line ends
    QPointF centre;      // arc centre
    qreal startAngle;    // arc start, degrees as QPainterPath counts them
    qreal length;
  };
  QList<Segment> _segments;
  qreal _radius = 0;
  qreal _length = 0;
};

// The dashes along a contour of length `length`: for d = 0, dash + gap, ...
// while d < length, the stretch from d to d + dash, cut at the end.
QList<std::pair<qreal, qreal>> dashStretches(qreal length, qreal dash, qreal gap);

// The dashed outline of a box of `size`: a rounded rectangle inset by half the
// stroke width, so that the whole stroke lies inside the box.
QPainterPath dashedOutline(const QSizeF& size, qreal radius, qreal dash, qreal gap, qreal strokeWidth);

}  // namespace folvane::app
