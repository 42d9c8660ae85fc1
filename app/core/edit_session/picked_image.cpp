/*
 * Turns the encoded bytes of a picture into a PickedImage. The pixel count is checked on the
 * header's size and again on the decoded picture, the reader is asked to scale while it decodes,
 * and the result is copied out row by row as RGBA. The asynchronous entry point runs the
 * synchronous one on a worker thread, so both follow the same path and the same limits.
 */
#include "core/edit_session/picked_image.h"

#include <QBuffer>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <mutex>

#include "core/async/user_error.h"

namespace folvane::app {

namespace {

const char16_t* const kNoImage = u"geen leesbare afbeelding";
const char16_t* const kTooLarge = u"de afbeelding is te groot";

// The decoded size: a side above maxSide becomes maxSide (the height when
// the picture is taller than wide, else the width), the other follows.
QSize targetSize(QSize size, int maxSide) {
  if (size.width() <= maxSide && size.height() <= maxSide) return size;
  if (size.height() > size.width()) {
    const int width = std::max(1, static_cast<int>(std::lround(double(size.width()) * maxSide / size.height())));
    return {width, maxSide};
  }
  // With maxSide 2000, 4000 x 3000 becomes 2000 x 1500. A strip of 10000 x 1 would round to a
  // height of 0 (0.2), so max keeps one pixel.
  const int height = std::max(1, static_cast<int>(std::lround(double(size.height()) * maxSide / size.width())));
  return {maxSide, height};
}

}  // namespace

PickedImage PickedImage::decodeNow(const QByteArray& bytes, int maxSide) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  // The header's size first; nothing is allocated for a picture too large.
  const QSize declared = reader.size();
  if (!declared.isValid() || declared.isEmpty()) {
    // A format may be readable without telling its size up front; such a picture goes on and is
    // measured after decoding.
    if (!reader.canRead()) throw UserError(QString::fromUtf16(kNoImage));
  } else if (qint64(declared.width()) * declared.height() > kMaxPickedPixels) {
    throw UserError(QString::fromUtf16(kTooLarge));
  }
  // A picture of up to 2^26 pixels decodes at full size before scaling.
  static std::once_flag limitRaised;
  // 2^26 pixels of 4 bytes are 256 MB, just under this limit. The limit holds for the whole
  // process and decodes can run on several threads, hence the single call.
  std::call_once(limitRaised, [] {
    if (QImageReader::allocationLimit() < 257) QImageReader::setAllocationLimit(257);
  });
  if (declared.isValid() && !declared.isEmpty()) reader.setScaledSize(targetSize(declared, maxSide));
  QImage decoded = reader.read();
  if (decoded.isNull()) throw UserError(QString::fromUtf16(kNoImage));
  if (qint64(decoded.width()) * decoded.height() > kMaxPickedPixels) throw UserError(QString::fromUtf16(kTooLarge));
  // Measured anew, because the orientation transform can swap width and height and the header may
  // have given no size.
  const QSize wanted = targetSize(decoded.size(), maxSide);
  if (wanted != decoded.size()) decoded = decoded.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  PickedImage picked;
  picked.image = decoded.convertToFormat(QImage::Format_RGBA8888);
  picked.width = picked.image.width();
  picked.height = picked.image.height();
  picked.rgba.resize(qsizetype(picked.width) * picked.height * 4);
  for (int y = 0; y < picked.height; ++y) {
    memcpy(picked.rgba.data() + qsizetype(y) * picked.width * 4, picked.image.constScanLine(y),
           size_t(picked.width) * 4);
  }
  return picked;
}

QFuture<PickedImage> PickedImage::decode(const QByteArray& bytes, int maxSide) {
  // The lambda holds its own QByteArray, since the caller's reference may be gone before the
  // worker starts.
  return QtConcurrent::run([bytes, maxSide] { return decodeNow(bytes, maxSide); });
}

}  // namespace folvane::app
