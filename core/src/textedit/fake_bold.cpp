/*
 * Finds the extra copies by a pairwise scan: each removed object is held against the objects
 * without characters, first by base font and size, then by the distance between their origins.
 */
#include "textedit/fake_bold.h"

#include <algorithm>
#include <cmath>

namespace folvane::textedit {
namespace {

// The font size as drawn: the size times the length of the y axis.
float drawn_size(const text::TextObjectFacts& o) {
  const text::Matrix m = o.matrix.value_or(text::Matrix{});
  return o.font_size * std::sqrt(m.c * m.c + m.d * m.d);
}

}  // namespace

std::vector<std::uint32_t> fake_bold_copies(const std::vector<text::TextObjectFacts>& objects,
                                            const std::vector<std::uint32_t>& removed) {
  std::vector<std::uint32_t> copies;
  for (const text::TextObjectFacts& r : objects) {
    if (std::find(removed.begin(), removed.end(), r.object_index) == removed.end() || !r.matrix) continue;
    const float size = drawn_size(r);
    for (const text::TextObjectFacts& o : objects) {
      if (!o.text.empty() || !o.matrix || o.font.base_name != r.font.base_name) continue;
      if (std::find(removed.begin(), removed.end(), o.object_index) != removed.end()) continue;
      // Both sizes must agree: font size 12 under a unit matrix and font size 1 scaled by 12 draw
      // alike but do not count as copies.
      if (std::fabs(drawn_size(o) - size) > 0.01f || std::fabs(o.font_size - r.font_size) > 0.01f) continue;
      const float dx = o.matrix->e - r.matrix->e, dy = o.matrix->f - r.matrix->f;
      // The limit is strict: at size 12 an offset of 0.4 matches and one of 6 does not.
      if (std::sqrt(dx * dx + dy * dy) < size / 2) copies.push_back(o.object_index);
    }
  }
  // One copy can lie near several removed objects, and unique drops only neighbouring repeats, so
  // sorting comes first.
  std::sort(copies.begin(), copies.end());
  copies.erase(std::unique(copies.begin(), copies.end()), copies.end());
  return copies;
}

}  // namespace folvane::textedit
