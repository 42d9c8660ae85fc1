// Colours as the bridge sends them (0xAARRGGBB) and as PDFium takes them.
#pragma once

#include <cstdint>

namespace folvane::edit {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba8&) const = default;
};

// Red from bits 16-23, green 8-15, blue 0-7, alpha 24-31; alpha is passed on
// as it is.
constexpr Rgba8 colour_bytes(std::uint32_t argb) {
  return Rgba8{static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
               static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
}

}  // namespace folvane::edit
