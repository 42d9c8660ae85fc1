/*
 * Computes the order of the sheets and the place of each image, without touching a device or a
 * document. SheetList turns the dialog's choice into page indices. The caps go through
 * effective_caps first, because render_factor divides by the resolution and place_sheet scales
 * with it. The factor then sets how many pixels are rendered for the area an image covers.
 */
#include "print/print_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace folvane::print {

SheetList::SheetList(u32 page_count, const PrintChoice& choice) {
  const u32 n = std::max<u32>(page_count, 1);
  const u32 m = std::min(n, kMaxDialogPage);
  if (choice.page_nums) {
    // A reversed or oversized range is pulled into bounds: 8 to 20 of 10 pages gives the indices 7
    // to 9, and 5 to 3 gives page 5 alone.
    const u32 from = std::min(choice.from == 0 ? 1u : choice.from, m);
    const u32 to = std::min(std::max(choice.to, from), m);
    first_ = from - 1;
    last_ = to - 1;
  } else {
    first_ = 0;
    last_ = n - 1;
  }
  copies_ = std::min(choice.copies == 0 ? 1u : choice.copies, kMaxCopies);
  collate_ = choice.collate;
}

u32 SheetList::at(std::uint64_t i) const {
  const std::uint64_t pages = std::uint64_t{last_ - first_} + 1;
  // With pages 0 to 2 and 2 copies, i = 4 is page 1 when collated (4 % 3) and page 2 otherwise (4
  // / 2).
  const std::uint64_t offset = collate_ ? i % pages : i / copies_;
  return first_ + static_cast<u32>(offset);
}

std::vector<u32> SheetList::all() const {
  std::vector<u32> out;
  out.reserve(static_cast<std::size_t>(size()));
  for (std::uint64_t i = 0; i < size(); ++i) out.push_back(at(i));
  return out;
}

PrintCaps effective_caps(PrintCaps caps) {
  if (caps.dpi_x < 73) caps.dpi_x = 72;
  if (caps.dpi_y < 73) caps.dpi_y = 72;
  return caps;
}

float render_factor(const PrintCaps& caps) {
  const float dpi = static_cast<float>(std::min(caps.dpi_x, caps.dpi_y));
  return std::fmin(300.0f / dpi, 1.0f);
}

int saturating_round(float v) {
  if (std::isnan(v)) return 0;
  const float r = std::round(v);
  // As a float this limit is 2147483648, so the cast below sees only values that fit an int.
  if (r >= 2147483647.0f) return std::numeric_limits<int>::max();
  if (r <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

SheetPlacement place_sheet(float w, float h, const PrintCaps& caps, float k) {
  SheetPlacement out;
  const bool area_landscape = caps.width > caps.height;
  const bool page_landscape = w > h;
  out.turn = area_landscape != page_landscape && std::fabs(w - h) > 1.0f;
  const float page_w = out.turn ? h : w;
  const float page_h = out.turn ? w : h;

  // For 1200 × 600 points on a 600 × 800 area at 72 dpi, the page is turned to 600 × 1200, s
  // becomes 2/3, the image covers 400 × 800 and x is 100.
  const float pw = page_w / 72.0f * static_cast<float>(caps.dpi_x);
  const float ph = page_h / 72.0f * static_cast<float>(caps.dpi_y);
  // fmin takes the number when one side is not a number.
  float s = std::fmin(static_cast<float>(caps.width) / pw, static_cast<float>(caps.height) / ph);
  s = std::fmin(s, 1.0f);

  const float dst_w = std::fmax(std::round(pw * s), 1.0f);
  const float dst_h = std::fmax(std::round(ph * s), 1.0f);
  out.dst_w = saturating_round(dst_w);
  out.dst_h = saturating_round(dst_h);
  out.render_w = std::max(saturating_round(static_cast<float>(out.dst_w) * k), 1);
  out.render_h = std::max(saturating_round(static_cast<float>(out.dst_h) * k), 1);
  out.x = (caps.width - out.dst_w) / 2;
  out.y = (caps.height - out.dst_h) / 2;
  return out;
}

}  // namespace folvane::print
