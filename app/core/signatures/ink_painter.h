#pragma once
// Ink strokes drawn as smooth curves: in pixels (the pad while drawing) or in
// unit coordinates of a box (stored signatures, placed ink and marks).
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

class QPainter;

namespace folvane::app {

struct InkPainter {
  QList<QList<QPointF>> strokes;
  QColor color;
  double strokeWidth = 1;  // pixels, or a fraction of the box width when normalized
  bool normalized = false;
  double opacity = 1;

  void paint(QPainter& painter, QSizeF size) const;
  // Quadratic curves through the midpoints; one point draws a dot.
  static QPainterPath pathFor(const QList<QPointF>& points);
  bool shouldRepaint(const InkPainter& old) const;
};

// The checkerboard behind a picture with transparency: white, with 10-pixel
// squares of 0xFFEDEDED.
void paintChecker(QPainter& painter, QSizeF size);

}  // namespace folvane::app
