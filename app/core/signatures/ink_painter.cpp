/*
 * Draws recorded strokes as antialiased curves, and the checkerboard behind transparent pictures.
 * Normalized strokes are scaled to the target size before their path is built.
 */
#include "core/signatures/ink_painter.h"

#include <QPainter>

namespace folvane::app {

void InkPainter::paint(QPainter& painter, QSizeF size) const {
  QColor ink = color;
  // Opacity multiplies the colour's own alpha: 0.5 with opacity 0.5 gives 0.25.
  ink.setAlphaF(float(ink.alphaF() * opacity));
  QPen pen(ink, normalized ? strokeWidth * size.width() : strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const auto& stroke : strokes) {
    if (stroke.isEmpty()) continue;
    if (!normalized) {
      painter.drawPath(pathFor(stroke));
      continue;
    }
    QList<QPointF> points;
    points.reserve(stroke.size());
    // Scaling the points instead of the painter keeps the pen round when width and height differ.
    for (const QPointF& p : stroke) points.append(QPointF(p.x() * size.width(), p.y() * size.height()));
    painter.drawPath(pathFor(points));
  }
  painter.restore();
}

QPainterPath InkPainter::pathFor(const QList<QPointF>& points) {
  QPainterPath path;
  const qsizetype n = points.size();
  if (n == 0) return path;
  path.moveTo(points[0]);
  if (n == 1) {
    // The tiny line gives the round caps something to draw, which makes the dot.
    path.lineTo(points[0] + QPointF(0.01, 0));
  } else if (n == 2) {
    path.lineTo(points[1]);
  } else {
    // For points A, B, C, D: a curve by B to the middle of BC, one by C to the middle of CD, then
    // a line to D.
    for (qsizetype i = 1; i <= n - 2; ++i) path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    path.lineTo(points[n - 1]);
  }
  return path;
}

bool InkPainter::shouldRepaint(const InkPainter& old) const {
  // Strokes compare by shared storage, not by content, so an equal but separately built list
  // repaints.
  if (!strokes.isSharedWith(old.strokes) || color != old.color || strokeWidth != old.strokeWidth ||
      opacity != old.opacity)
    return true;
  return !normalized;
}

void paintChecker(QPainter& painter, QSizeF size) {
  painter.fillRect(QRectF(QPointF(), size), Qt::white);
  const QColor square = QColor::fromRgba(0xFFEDEDED);
  // Even rows start at x 0 and odd rows at 10, both in steps of 20.
  for (int k = 0; k * 10 < size.height(); ++k)
    for (double x = (k % 2) ? 10 : 0; x < size.width(); x += 20) painter.fillRect(QRectF(x, k * 10, 10, 10), square);
}

}  // namespace folvane::app
