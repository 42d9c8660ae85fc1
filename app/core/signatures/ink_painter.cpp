#include "core/signatures/ink_painter.h"

#include <QPainter>
#include <QPen>

namespace folvane::app {

void InkPainter::paint(QPainter& painter, QSizeF size) const {
  QColor ink = color;
  ink.setAlphaF(color.alphaF() * opacity);
  QPen pen(ink);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setWidthF(normalized ? strokeWidth * size.width() : strokeWidth);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  for (const QList<QPointF>& stroke : strokes) {
    if (stroke.isEmpty()) continue;
    if (!normalized) {
      painter.drawPath(pathFor(stroke));
      continue;
    }
    QList<QPointF> points;
    points.reserve(stroke.size());
    for (const QPointF& p : stroke) points.append(QPointF(p.x() * size.width(), p.y() * size.height()));
    painter.drawPath(pathFor(points));
  }
  painter.restore();
}

QPainterPath InkPainter::pathFor(const QList<QPointF>& points) {
  QPainterPath path;
  if (points.isEmpty()) return path;
  path.moveTo(points[0]);
  const qsizetype n = points.size();
  if (n == 1) {
    path.lineTo(points[0].x() + 0.01, points[0].y());
  } else if (n == 2) {
    path.lineTo(points[1]);
  } else {
    for (qsizetype i = 1; i <= n - 2; ++i) {
      path.quadTo(points[i], (points[i] + points[i + 1]) / 2);
    }
    path.lineTo(points[n - 1]);
  }
  return path;
}

bool InkPainter::shouldRepaint(const InkPainter& old) const {
  if (!strokes.isSharedWith(old.strokes) || color != old.color || strokeWidth != old.strokeWidth ||
      opacity != old.opacity) {
    return true;
  }
  return !normalized;
}

}  // namespace folvane::app
