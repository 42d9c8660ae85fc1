/*
 * Decodes an icon file strictly as PNG, with format detection off, and turns the picture into a
 * window icon.
 */
#include "icon_image.h"

#include <QImageReader>
#include <QPixmap>

namespace folvane::runner {

QImage readPngIcon(const QString& file) {
  QImageReader reader(file, QByteArrayLiteral("png"));
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

QIcon windowIconOf(const QImage& picture) { return QIcon(QPixmap::fromImage(picture)); }

}  // namespace folvane::runner
