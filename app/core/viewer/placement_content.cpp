/*
 * Draws a placement by its kind into a given pixel size, and wraps that in a Qt Quick item that
 * finds its placement in the session at paint time. Setters and the session's change signal only
 * schedule a repaint, so the item keeps no copy of the placement that could go stale. Each helper
 * multiplies its opacity into the painter's or hands it to the ink painter. In ghost mode a
 * temporary placement is built from the armed item and goes through the same drawing code.
 */
#include "core/viewer/placement_content.h"

#include <QPainter>
#include <algorithm>

#include "core/edit_session/text_box_layout.h"
#include "core/edit_session/text_placement.h"
#include "core/signatures/ink_painter.h"

namespace folvane::app {

namespace {

void paintInk(QPainter& painter, const Signature& signature, QSizeF size, double opacity) {
  InkPainter ink{signature.strokes, signature.color, signature.strokeWidth, true, opacity};
  ink.paint(painter, size);
}

void paintTextBox(QPainter& painter, const TextPlacement& box, QSizeF size, double opacity) {
  const LaidOutText laid = layOutBox(box, false);
  const TextMeasure m = box.measured();
  // An empty measure would make the scale below divide by zero.
  if (m.size.width() <= 0 || m.size.height() <= 0) return;
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  // The axes stretch separately: text measured at 100 × 20 and drawn into 200 × 30 is scaled by 2
  // and 1.5.
  painter.scale(size.width() / m.size.width(), size.height() / m.size.height());
  laid.layout->draw(&painter, QPointF(0, 0));
  painter.restore();
}

void paintTextField(QPainter& painter, QSizeF size, double opacity) {
  painter.save();
  painter.setOpacity(painter.opacity() * opacity);
  // A box 20 pixels high gets a border of 1; below 16 it stays at 0.8 and above 30 at 1.5.
  const double border = std::clamp(0.05 * size.height(), 0.8, 1.5);
  painter.setPen(QPen(QColor(0x11, 0x11, 0x11), border));
  painter.setBrush(Qt::white);
  // The pen is centred on the outline, so the rectangle is inset by half the border to keep the
  // whole stroke inside the size.
  painter.drawRect(QRectF(QPointF(border / 2, border / 2), size - QSizeF(border, border)));
  QFont font = painter.font();
  // Half the height within limits: 10 pixels for a box of 20, and 13 from a height of 26 upwards.
  font.setPixelSize(static_cast<int>(std::clamp(0.5 * size.height(), 6.0, 13.0)));
  painter.setFont(font);
  painter.setPen(QColor(0, 0, 0, static_cast<int>(0.38 * 255)));
  // Leaves 4 pixels at the sides and 2 above and below; a tiny box gives an empty area rather than
  // a negative one.
  const QRectF inner(4, 2, std::max(size.width() - 8, 0.0), std::max(size.height() - 4, 0.0));
  const int align = Qt::AlignLeft | (size.height() > 40 ? Qt::AlignTop : Qt::AlignVCenter) | Qt::TextSingleLine;
  // The word is cut off at the inner area when the box is too narrow; restore() lifts the clip
  // again.
  painter.setClipRect(inner);
  painter.drawText(inner, align, QStringLiteral("Invoerveld"));
  painter.restore();
}

}  // namespace

void paintPlacement(QPainter& painter, const Placement& placement, QSizeF size, double opacity) {
  switch (placement.kind()) {
    case PlacementKind::text:
      paintTextBox(painter, static_cast<const TextPlacement&>(placement), size, opacity);
      break;
    case PlacementKind::image: {
      painter.save();
      painter.setOpacity(painter.opacity() * opacity);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(QRectF(QPointF(0, 0), size), static_cast<const ImagePlacement&>(placement).image.image);
      painter.restore();
      break;
    }
    case PlacementKind::textField:
      paintTextField(painter, size, opacity);
      break;
    case PlacementKind::checkbox:
      paintInk(painter, static_cast<const CheckboxPlacement&>(placement).signature(), size, opacity);
      break;
    case PlacementKind::ink:
      paintInk(painter, static_cast<const InkPlacement&>(placement).signature, size, opacity);
      break;
  }
}

PlacementContentItem::PlacementContentItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
}

void PlacementContentItem::setSession(EditSession* session) {
  if (session == session_) return;
  // Drops only this item's link to the old session, which would otherwise keep causing repaints.
  disconnect(changed_);
  session_ = session;
  // The signal is not filtered by placement, so a change elsewhere in the session repaints this
  // item as well.
  if (session_) changed_ = connect(session_, &EditSession::changed, this, [this] { update(); });
  emit sourceChanged();
  update();
}

void PlacementContentItem::setPlacementId(const QString& id) {
  if (id == id_) return;
  id_ = id;
  emit sourceChanged();
  update();
}

void PlacementContentItem::setGhost(bool ghost) {
  if (ghost == ghost_) return;
  ghost_ = ghost;
  emit sourceChanged();
  update();
}

void PlacementContentItem::setContentOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  emit sourceChanged();
  update();
}

void PlacementContentItem::paint(QPainter* painter) {
  if (!session_ || width() <= 0 || height() <= 0) return;
  PlacementPtr placement;
  if (ghost_) {
    // The page and rectangle are placeholders: the drawing is sized by the item, not by this
    // rectangle. With nothing armed the pointer stays null and nothing is painted.
    if (session_->armed()) placement = EditSession::placementFor(*session_->armed(), 0, QRectF(0, 0, 0.1, 0.1));
  } else {
    placement = session_->placement(id_);
  }
  if (placement) paintPlacement(*painter, *placement, QSizeF(width(), height()), opacity_);
}

}  // namespace folvane::app
