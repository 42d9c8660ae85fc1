// The marks of one compared page over its picture: the page's own pixels
// under each mark turned into the mark's colour (dark text takes the colour,
// white stays white), a light fill of that colour, and on the old side a
// line through the middle. Before the picture has arrived the marks show as
// tinted boxes. Repaints when the marks, the side or the picture change.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>

#include "core/document/page_image_holder.h"

namespace folvane::app {

class ComparisonHighlightPainter : public QQuickPaintedItem {
  Q_OBJECT
  // Left, top, right, bottom as fractions of the page.
  Q_PROPERTY(QList<QRectF> marks READ marks WRITE setMarks NOTIFY marksChanged)
  Q_PROPERTY(bool oldSide READ oldSide WRITE setOldSide NOTIFY oldSideChanged)
  // The page's picture holder of the page cache (PageRenderer.listen).
  Q_PROPERTY(folvane::app::PageImageHolder* image READ image WRITE setImage NOTIFY imageChanged)

 public:
  static constexpr QRgb kRemoved = 0xFFB42318;
  static constexpr QRgb kAdded = 0xFF067647;
  static constexpr double kFillAlpha = 0.16;

  explicit ComparisonHighlightPainter(QQuickItem* parent = nullptr);

  const QList<QRectF>& marks() const { return marks_; }
  void setMarks(const QList<QRectF>& marks);
  bool oldSide() const { return oldSide_; }
  void setOldSide(bool oldSide);
  PageImageHolder* image() const { return image_; }
  void setImage(PageImageHolder* image);

  void paint(QPainter* painter) override;
  // The painting itself, for a canvas of `size` logical pixels.
  static void paintMarks(QPainter& painter, QSizeF size, const QList<QRectF>& marks, bool oldSide,
                         const QImage& picture);

 signals:
  void marksChanged();
  void oldSideChanged();
  void imageChanged();

 private:
  QList<QRectF> marks_;
  bool oldSide_ = false;
  QPointer<PageImageHolder> image_;
  QMetaObject::Connection imageConnection_;
};

}  // namespace folvane::app
