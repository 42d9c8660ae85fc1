/*
 * Turns page sizes into a pixel limit for images. largest_page_side takes the maximum of
 * longest_side over the pages' media boxes, and target_size scales that from points to pixels and
 * converts it with saturating_u32. A page without a usable box is skipped, and a side of 0 makes
 * target_size fall back to A4.
 */
#include "compress/image_target.h"

#include <cmath>
#include <exception>
#include <optional>
#include <vector>

namespace folvane::compress {
namespace {

// Also ends the climb when /Parent references form a cycle.
constexpr int kMaxPageTreeDepth = 32;

std::optional<QPDFObjectHandle> media_box(QPDFObjectHandle page) {
  QPDFObjectHandle dict = page;
  for (int i = 0; i < kMaxPageTreeDepth && dict.isDictionary(); ++i) {
    QPDFObjectHandle box = dict.getKey("/MediaBox");
    if (box.isArray()) return box;
    QPDFObjectHandle parent = dict.getKey("/Parent");
    if (!parent.isIndirect()) return std::nullopt;
    dict = parent;
  }
  return std::nullopt;
}

}  // namespace

std::optional<float> longest_side(QPDFObjectHandle box) {
  std::vector<float> numbers;
  for (QPDFObjectHandle item : box.aitems()) {
    if (item.isInteger()) {
      numbers.push_back(static_cast<float>(item.getIntValue()));
    } else if (item.isReal()) {
      numbers.push_back(static_cast<float>(item.getNumericValue()));
    }
  }
  // Items that are not numbers were dropped before this count, so four numbers and a name still
  // pass.
  if (numbers.size() != 4) return std::nullopt;
  // The corners may be stored in either order, hence the absolute difference.
  const float w = std::fabs(numbers[2] - numbers[0]);
  const float h = std::fabs(numbers[3] - numbers[1]);
  float side = 0;
  if (!std::isnan(w)) side = w;
  if (!std::isnan(h) && h > side) side = h;
  return side;
}

float largest_page_side(QPDF& pdf) {
  float largest = 0;
  std::vector<QPDFObjectHandle> pages;
  try {
    pages = pdf.getAllPages();
  } catch (const std::exception&) {
    return 0;  // a page tree qpdf cannot walk: the A4 default applies
  }
  for (QPDFObjectHandle page : pages) {
    try {
      const auto box = media_box(page);
      if (!box) continue;
      const auto side = longest_side(*box);
      if (side && *side > largest) largest = *side;
    } catch (const std::exception&) {
      // a page whose box cannot be read adds nothing
    }
  }
  return largest;
}

std::uint32_t saturating_u32(float value) {
  if (std::isnan(value) || value <= 0) return 0;
  // 4294967040 is the largest float below 2^32; casting anything above it would be undefined
  // behaviour.
  if (value > 4294967040.0f) return 4294967295u;
  return static_cast<std::uint32_t>(value);
}

std::uint32_t target_size(float largest_side, float dpi) {
  // A side of 792 points is 11 inches, which gives 1650 pixels at 150 dpi; the A4 default gives
  // 1755 after rounding up.
  const float inches = largest_side > 0 ? largest_side / 72.0f : 11.694445f;
  float target = std::ceil(inches * dpi);
  if (target < 64.0f) target = 64.0f;
  return saturating_u32(target);
}

}  // namespace folvane::compress
