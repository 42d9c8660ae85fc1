#include "core/signatures/signature_items.h"

#include <QPainter>

#include "core/signatures/ink_painter.h"
#include "core/signatures/sign_panel_model.h"
#include "core/signatures/signature_pad_model.h"

namespace folvane::app {

QRectF fittedBox(const QRectF& area, double aspect) {
  if (!(aspect > 0) || area.isEmpty()) return {};
  double w = area.width(), h = w / aspect;
  if (h > area.height()) {
    h = area.height();
    w = h * aspect;
  }
  return QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

PadInkItem::PadInkItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

QObject* PadInkItem::pad() const { return _pad.data(); }

void PadInkItem::setPad(QObject* pad) {
  auto* model = qobject_cast<SignaturePadModel*>(pad);
  if (model == _pad) return;
  if (_pad) disconnect(_pad, nullptr, this, nullptr);
  _pad = model;
  if (_pad) {
    connect(_pad, &SignaturePadModel::inkChanged, this, [this] { update(); });
    connect(_pad, &SignaturePadModel::pictureChanged, this, [this] { update(); });
  }
  emit padChanged();
  update();
}

void PadInkItem::paint(QPainter* painter) {
  if (!_pad) return;
  InkPainter ink{_pad->strokes(), _pad->inkColor(), _pad->penWidth(), false, 1};
  ink.paint(*painter, size());
}

void PadPictureItem::paint(QPainter* painter) {
  if (!_pad || !_pad->picture()) return;
  paintChecker(*painter, size());
  const PickedImage& picture = *_pad->picture();
  const QRectF area = QRectF(QPointF(), size()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const QRectF box = fittedBox(area, picture.height > 0 ? double(picture.width) / picture.height : 1);
  painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter->drawImage(box, picture.image);
}

SignaturePreviewItem::SignaturePreviewItem(QQuickItem* parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void SignaturePreviewItem::setSignature(const QVariant& value) {
  _value = value;
  emit signatureChanged();
  update();
}

void SignaturePreviewItem::paint(QPainter* painter) {
  if (!_value.canConvert<Signature>()) return;
  const Signature s = _value.value<Signature>();
  const QRectF box = fittedBox(QRectF(QPointF(), size()).adjusted(8, 8, -8, -8), s.aspect);
  if (box.isEmpty()) return;
  if (s.image) {
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(box, s.image->image);
    return;
  }
  painter->save();
  painter->translate(box.topLeft());
  InkPainter{s.strokes, s.color, s.strokeWidth, true, 1}.paint(*painter, box.size());
  painter->restore();
}

}  // namespace folvane::app
