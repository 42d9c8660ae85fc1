// Checking the pixels of a new image and bringing them into PDFium's byte
// order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "folvane/bridge/types.h"

namespace folvane::edit {

// "ongeldige afbeelding: {w}x{h}, {n} bytes" when a side is 0 or the byte
// count is not width × height × 4 (computed without overflow); nothing when
// the image is sound.
std::optional<std::string> image_problem(std::uint32_t width, std::uint32_t height, std::size_t byte_count);

// Whether PDFium's signed 32-bit sizes hold the row (width × 4) and the
// whole buffer.
bool fits_pdfium_bitmap(std::uint32_t width, std::uint32_t height);

// A copy with red and blue swapped in every pixel: blue, green, red, alpha.
bridge::Bytes bgra_copy(const bridge::Bytes& rgba);

}  // namespace folvane::edit
