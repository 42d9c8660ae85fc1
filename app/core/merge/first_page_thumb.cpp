/*
 * Renders page 0 of a document once and paints the picture centred and in proportion. The setters
 * only store their values; the render starts when the component is complete, so handle and page
 * size have to be set by then, and later changes do not render again. Until an image has arrived,
 * painting draws nothing.
 */
#include "core/merge/first_page_thumb.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "bridge/api/pdf.h"
#include "core/async/when_finished.h"
#include "core/document/render_size.h"
#include "core/document/rendered_image.h"
#include "core/viewer/page_layout.h"

namespace folvane::app {

FirstPageThumbItem::FirstPageThumbItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void FirstPageThumbItem::setHandle(quint32 handle) {
  if (handle_ == handle) return;
  handle_ = handle;
  emit sourceChanged();
}

void FirstPageThumbItem::setPageWidth(double width) {
  if (pageWidth_ == width) return;
  pageWidth_ = width;
  emit sourceChanged();
}

void FirstPageThumbItem::setPageHeight(double height) {
  if (pageHeight_ == height) return;
  pageHeight_ = height;
  emit sourceChanged();
}

int FirstPageThumbItem::renderHeight(double pageWidth, double pageHeight) {
  // If `layoutPoints` leaves 595 by 842 as it is, 842 * 120 / 595 gives 169.8, rounded up to 170.
  // The bounds keep a very flat page at one pixel at least and a very tall one within the limit.
  const double height = std::ceil(layoutPoints(pageHeight) * kRenderWidth / layoutPoints(pageWidth));
  return static_cast<int>(std::clamp(height, 1.0, static_cast<double>(kMaxRenderHeight)));
}

void FirstPageThumbItem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  start();
}

void FirstPageThumbItem::start() {
  if (started_ || handle_ == 0) return;
  started_ = true;
  QFuture<PdfRendered> rendering;
  try {
    rendering = api::pdfRenderPage(handle_, 0, kRenderWidth,
                                   static_cast<quint32>(renderHeight(pageWidth_, pageHeight_)));
  } catch (...) {
    return;
  }
  QPointer<FirstPageThumbItem> self(this);
  whenFinished(rendering, qApp, [self](const QFuture<PdfRendered>& f) {
    // The tile went meanwhile: the pixels are released here and now.
    if (!self || failureOf(f)) return;
    try {
      self->image_ = toImage(PdfRendered(f.result()));
    } catch (...) {
      return;
    }
    emit self->imageChanged();
    self->update();
  });
}

void FirstPageThumbItem::paint(QPainter* painter) {
  if (image_.isNull()) return;
  const QSizeF room = size();
  // A picture of 120 by 170 in a room of 60 by 60 is shown about 42 wide and 60 high, with 9 left
  // free on either side.
  QSizeF shown = QSizeF(image_.size()).scaled(room, Qt::KeepAspectRatio);
  const QRectF target((room.width() - shown.width()) / 2, (room.height() - shown.height()) / 2, shown.width(),
                      shown.height());
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(target, image_);
}

}  // namespace folvane::app
