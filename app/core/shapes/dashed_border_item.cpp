/*
 * Strokes the dashes that dashedOutline() lays out for the item's current size. A setter that sees
 * a new value stores it, emits changed() and asks for a repaint.
 */
#include "core/shapes/dashed_border_item.h"

#include <QPainter>

#include "core/shapes/rounded_contour.h"

namespace folvane::app {

DashedBorderItem::DashedBorderItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void DashedBorderItem::setColor(const QColor& color) {
  if (_color == color) return;
  _color = color;
  emit changed();
  update();
}

void DashedBorderItem::setLength(qreal& field, qreal value) {
  if (qFuzzyCompare(field, value)) return;
  field = value;
  emit changed();
  update();
}

void DashedBorderItem::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(_color, _strokeWidth);
  // Round caps lengthen a dash by half the stroke width at both ends: with the default stroke of
  // 1.4, a gap of 5 shows as 3.6.
  pen.setCapStyle(Qt::RoundCap);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(dashedOutline(size(), _radius, _dash, _gap, _strokeWidth));
}

}  // namespace folvane::app
