// A picture the user picked for placing: decoded for display and as
// straight (not premultiplied) RGBA, 8 bits per channel, rows of width x 4
// bytes, as the core writes it into a page.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>

namespace folvane::app {

struct PickedImage {
  QImage image;     // for display
  QByteArray rgba;  // straight RGBA
  int width = 0;    // pixels
  int height = 0;

  // Decodes on a worker thread. A side above maxSide is brought down to it
  // (the other follows the aspect) while decoding. Fails with UserError
  // "geen leesbare afbeelding" for bytes that are no picture and "de
  // afbeelding is te groot" for one that declares more than 2^26 pixels;
  // that size is read before anything is allocated.
  static QFuture<PickedImage> decode(const QByteArray& bytes, int maxSide = 2000);
  // The same on the calling thread; throws UserError.
  static PickedImage decodeNow(const QByteArray& bytes, int maxSide = 2000);
};

inline constexpr qint64 kMaxPickedPixels = qint64(1) << 26;

}  // namespace folvane::app
