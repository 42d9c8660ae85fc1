/*
 * Paints the change marks of one compared page on top of its picture. The setters store the marks,
 * the side and the picture holder and ask for a repaint; paint() hands these to the static
 * paintMarks, which needs no item and can draw on any painter. Marks are fractions of the page and
 * are scaled to the item's size there.
 */
#include "core/compare/comparison_highlight_painter.h"

#include <QPainter>
#include <algorithm>

namespace folvane::app {

ComparisonHighlightPainter::ComparisonHighlightPainter(QQuickItem* parent) : QQuickPaintedItem(parent) {
  // The item lies over the page, so it leaves clicks and hovering to what is underneath.
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
}

void ComparisonHighlightPainter::setMarks(const QList<QRectF>& marks) {
  if (marks_ == marks) return;
  marks_ = marks;
  emit marksChanged();
  update();
}

void ComparisonHighlightPainter::setOldSide(bool oldSide) {
  if (oldSide_ == oldSide) return;
  oldSide_ = oldSide;
  emit oldSideChanged();
  update();
}

void ComparisonHighlightPainter::setImage(PageImageHolder* image) {
  if (image_ == image) return;
  // Without this, pictures arriving in the earlier holder would keep repainting this item.
  disconnect(imageConnection_);
  image_ = image;
  if (image_) imageConnection_ = connect(image_, &PageImageHolder::imageChanged, this, [this] { update(); });
  emit imageChanged();
  update();
}

void ComparisonHighlightPainter::paint(QPainter* painter) {
  paintMarks(*painter, size(), marks_, oldSide_, image_ ? image_->image() : QImage());
}

void ComparisonHighlightPainter::paintMarks(QPainter& painter, QSizeF size, const QList<QRectF>& marks, bool oldSide,
                                            const QImage& picture) {
  const double w = size.width(), h = size.height();
  // Written as a negation so that a NaN size is refused as well.
  if (!(w > 0) || !(h > 0)) return;
  const QColor colour = QColor::fromRgba(oldSide ? kRemoved : kAdded);
  QColor fill = colour;
  fill.setAlphaF(float(kFillAlpha));
  // One pixel up to a width of 650, then in proportion: a width of 1300 gives 2.
  const double lineWidth = std::max(w / 650.0, 1.0);
  // Picture pixels per logical pixel: a picture 1200 wide on an item 600 wide gives 2.
  const double sx = picture.isNull() ? 0 : picture.width() / w;
  const double sy = picture.isNull() ? 0 : picture.height() / h;
  for (const QRectF& mark : marks) {
    const double left = std::clamp(mark.left() * w, 0.0, w), right = std::clamp(mark.right() * w, 0.0, w);
    const double top = std::clamp(mark.top() * h, 0.0, h), bottom = std::clamp(mark.bottom() * h, 0.0, h);
    // A mark wholly outside the page is clamped to an empty rectangle and skipped here.
    if (!(left < right) || !(top < bottom)) continue;
    const QRectF r(QPointF(left, top), QPointF(right, bottom));
    if (!picture.isNull()) {
      // The picture's pixels under r with c blended over them in screen mode.
      const QRectF source(r.left() * sx, r.top() * sy, r.width() * sx, r.height() * sy);
      QImage part(source.toAlignedRect().size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
      part.fill(Qt::transparent);
      {
        QPainter p(&part);
        p.drawImage(QRectF(QPointF(0, 0), source.size()), picture, source);
        // Screen mode only lightens: with a red value of 180 in the mark's colour, a page value of
        // 0 becomes 180, 128 becomes about 218 and 255 stays 255.
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        p.fillRect(part.rect(), colour);
      }
      painter.drawImage(r, part, QRectF(QPointF(0, 0), source.size()));
    }
    painter.fillRect(r, fill);
    if (oldSide) {
      painter.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::FlatCap));
      const double middle = (r.top() + r.bottom()) / 2;
      painter.drawLine(QPointF(r.left(), middle), QPointF(r.right(), middle));
    }
  }
}

}  // namespace folvane::app
