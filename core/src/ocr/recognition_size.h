// The size of the image a page is recognised from: at most 300 dots per
// inch, and the longer side within what the recognition engine takes.
#pragma once

#include <cstdint>

namespace folvane::ocr {

// Sides beyond this are never rendered for recognition, whatever the engine allows.
inline constexpr std::uint32_t kRecognitionSideCap = 5000;
// 300 dots per inch.
inline constexpr float kMaxPixelsPerPoint = 4.1666665f;

struct RecognitionSize {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  float scale = kMaxPixelsPerPoint;  // pixels per point

  // The image's resolution in dots per inch, as the engine is told it.
  int dots_per_inch() const;
  bool operator==(const RecognitionSize&) const = default;
};

// Pixel size for a page of width × height points (displayed orientation),
// given the engine's largest image side. All arithmetic in 32-bit floats: a
// not-a-number side is ignored for the scale and renders 1 pixel, every side
// is at least 1 pixel.
RecognitionSize recognition_size(float width, float height, std::uint32_t max_dimension);

}  // namespace folvane::ocr
