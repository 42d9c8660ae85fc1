#pragma once
// A scan or photo of a handwritten signature made placeable: decoded at most
// 1600 pixels on its longer side, a white paper background made transparent
// (when asked, and only for a picture without transparency of its own), and
// cropped to the ink with a small margin. The pixel work runs on a worker.
#include <QByteArray>
#include <QFuture>
#include <QImage>

#include "core/edit_session/picked_image.h"

namespace folvane::app {

class SignatureImage {
 public:
  static constexpr int kLongestSide = 1600;

  struct Job {
    QByteArray rgba;  // straight
    int width = 0;
    int height = 0;
    bool removeBackground = false;
  };
  struct Result {
    QByteArray rgba;           // straight, cropped
    QByteArray premultiplied;  // the same pixels premultiplied by alpha
    int width = 0;
    int height = 0;
  };

  // Fails with UserError "Geen handtekening gevonden in de afbeelding." when
  // no ink remains, or with the decoder's text for bytes that are no picture.
  static QFuture<PickedImage> process(const QByteArray& bytes, bool removeBackground);
  // A display image from premultiplied RGBA 8888 pixels (copied).
  static QImage fromRgba(const QByteArray& premultiplied, int width, int height);
  // The PNG bytes of the picture's display image.
  static QFuture<QByteArray> encodePng(const PickedImage& picked);
  static QByteArray encodePngNow(const PickedImage& picked);

  // The pixel routine; plain values in and out. Throws UserError.
  static Result _process(const Job& job);

  static QString noInkText() { return QStringLiteral("Geen handtekening gevonden in de afbeelding."); }
};

}  // namespace folvane::app
