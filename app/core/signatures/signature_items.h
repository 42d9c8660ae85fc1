#pragma once
// Painted items of the signature screens: the pad's ink while drawing, the
// pad's picture over a checkerboard, and a stored signature fitted in a card.
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariant>

#include "core/edit_session/signature.h"

namespace folvane::app {

class SignaturePadModel;

class PadInkItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QObject* pad READ pad WRITE setPad NOTIFY padChanged)
 public:
  explicit PadInkItem(QQuickItem* parent = nullptr);
  QObject* pad() const;
  void setPad(QObject* pad);
  void paint(QPainter* painter) override;
 signals:
  void padChanged();

 protected:
  QPointer<SignaturePadModel> _pad;
};

class PadPictureItem : public PadInkItem {
  Q_OBJECT
 public:
  using PadInkItem::PadInkItem;
  void paint(QPainter* painter) override;
  static constexpr double kMargin = 18;
};

class SignaturePreviewItem : public QQuickPaintedItem {
  Q_OBJECT
  Q_PROPERTY(QVariant signature READ signature WRITE setSignature NOTIFY signatureChanged)
 public:
  explicit SignaturePreviewItem(QQuickItem* parent = nullptr);
  QVariant signature() const { return _value; }
  void setSignature(const QVariant& value);
  void paint(QPainter* painter) override;
 signals:
  void signatureChanged();

 private:
  QVariant _value;
};

// The box of `aspect` centred and fitted inside `area`.
QRectF fittedBox(const QRectF& area, double aspect);

}  // namespace folvane::app
