#include "ocr/recognition_size.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace folvane::ocr {
namespace {

// Rounded half away from zero, saturated to the unsigned 32-bit range
// (negative and not-a-number give 0), then at least 1.
std::uint32_t pixels(float points, float scale) {
  const float v = std::round(points * scale);
  std::uint32_t n = 0;
  if (std::isnan(v) || v <= 0.0f) {
    n = 0;
  } else if (v >= 4294967296.0f) {
    n = std::numeric_limits<std::uint32_t>::max();
  } else {
    n = static_cast<std::uint32_t>(v);
  }
  return std::max<std::uint32_t>(n, 1);
}

}  // namespace

int RecognitionSize::dots_per_inch() const { return static_cast<int>(std::lround(scale * 72.0f)); }

RecognitionSize recognition_size(float width, float height, std::uint32_t max_dimension) {
  const float m = static_cast<float>(std::min(max_dimension, kRecognitionSideCap));
  // fmax ignores a not-a-number operand.
  const float d = std::fmax(std::fmax(width, height), 1.0f);
  const float scale = std::min(m / d, kMaxPixelsPerPoint);
  return RecognitionSize{pixels(width, scale), pixels(height, scale), scale};
}

}  // namespace folvane::ocr
