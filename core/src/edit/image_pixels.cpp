/*
 * Checks a new image's size against its byte count and PDFium's limits, and swaps red and blue in
 * its pixels.
 */
#include "edit/image_pixels.h"

#include <climits>

namespace folvane::edit {

std::optional<std::string> image_problem(std::uint32_t width, std::uint32_t height, std::size_t byte_count) {
  const std::uint64_t pixels = static_cast<std::uint64_t>(width) * height;
  // The limit is tested before the multiplication, so pixels * 4 cannot wrap; 2x3 needs 24 bytes.
  const bool sound = width != 0 && height != 0 && pixels <= UINT64_MAX / 4 && pixels * 4 == byte_count;
  if (sound) return std::nullopt;
  return "ongeldige afbeelding: " + std::to_string(width) + "x" + std::to_string(height) + ", " +
         std::to_string(byte_count) + " bytes";
}

bool fits_pdfium_bitmap(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t stride = static_cast<std::uint64_t>(width) * 4;
  return stride <= INT_MAX && height <= INT_MAX && stride * height <= INT_MAX;
}

bridge::Bytes bgra_copy(const bridge::Bytes& rgba) {
  bridge::Bytes out(rgba);
  // An incomplete pixel at the end stays as it is.
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) std::swap(out[i], out[i + 2]);
  return out;
}

}  // namespace folvane::edit
