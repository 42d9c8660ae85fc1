/*
 * Paints the mark by scaling its fixed design space to the item's box. `size` only sets the
 * implicit size; paint() follows the real width and height, so a box of other proportions
 * stretches the mark.
 */
#include "core/shapes/pdf_mark_item.h"

#include <QPainter>

#include "core/shapes/pdf_mark_path.h"
#include "core/theme/theme.h"

namespace folvane::app {

PdfMarkItem::PdfMarkItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  // Needed here because setSize() returns early for the default value: 26 gives an implicit box of
  // 28 × 26, and paint() then scales by 0.1 both ways.
  const QSizeF box = pdfMarkSize(_size);
  setImplicitSize(box.width(), box.height());
}

void PdfMarkItem::setSize(qreal size) {
  if (qFuzzyCompare(_size, size)) return;
  _size = size;
  const QSizeF box = pdfMarkSize(size);
  setImplicitSize(box.width(), box.height());
  emit sizeChanged();
  update();
}

void PdfMarkItem::setInk(const QColor& ink) {
  if (_ink == ink) return;
  _ink = ink;
  emit inkChanged();
  update();
}

void PdfMarkItem::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->scale(width() / kMarkDesignWidth, height() / kMarkDesignHeight);
  painter->fillRect(pdfMarkRedBlock(), Theme::logoRed());
  painter->fillPath(pdfMarkLetter(), _ink);
}

}  // namespace folvane::app
