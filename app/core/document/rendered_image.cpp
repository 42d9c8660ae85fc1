/*
 * Checks a render's size against its byte count, then lends the buffer to a QImage that frees it
 * through freePixels.
 */
#include "core/document/rendered_image.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace folvane::app {
namespace {

void freePixels(void* pixels) { delete static_cast<bridge::Bytes*>(pixels); }

}  // namespace

QImage toImage(PdfRendered&& rendered) {
  const std::uint64_t width = rendered.width;
  const std::uint64_t height = rendered.height;
  const std::uint64_t rowBytes = width * 4;
  // QImage takes both sizes as int. With both factors below 2^31, the product checked next cannot
  // wrap in 64 bits.
  if (width == 0 || height == 0 || rowBytes > std::numeric_limits<int>::max() ||
      height > std::numeric_limits<int>::max()) {
    throw std::invalid_argument("onbruikbare afmeting " + std::to_string(width) + "x" + std::to_string(height));
  }
  if (rendered.pixels.size() != rowBytes * height) {
    throw std::invalid_argument(std::to_string(rendered.pixels.size()) + " bytes voor " + std::to_string(width) + "x" +
                                std::to_string(height) + " pixels");
  }
  // Moved to the heap because the image reads the buffer in place after this call returns.
  auto* pixels = new bridge::Bytes(std::move(rendered.pixels));
  return QImage(pixels->data(), static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(rowBytes),
                QImage::Format_RGBA8888, &freePixels, pixels);
}

}  // namespace folvane::app
