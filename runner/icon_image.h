#pragma once
// The program's icons are PNG files of its own. They are read as PNG only:
// a reader left to guess the format loads every image format plugin of the
// system to ask each one, which costs the start of the program tens of
// milliseconds.
#include <QIcon>
#include <QImage>
#include <QString>

namespace folvane::runner {

// The picture of a PNG file; null when it cannot be read as PNG.
QImage readPngIcon(const QString& file);

// The window icon of such a picture.
QIcon windowIconOf(const QImage& picture);

}  // namespace folvane::runner
