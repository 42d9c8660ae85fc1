// A render's RGBA pixels as a QImage, without copying them.
#pragma once

#include <QImage>

#include "bridge/records.h"

namespace folvane::app {

// Takes the pixels over (8-bit RGBA, rows of width x 4 bytes, top row first).
// Throws std::invalid_argument when the size is empty or the byte count does
// not match it.
QImage toImage(PdfRendered&& rendered);

}  // namespace folvane::app
