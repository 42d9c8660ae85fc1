/*
 * Works out which lines of new text are written and at what height they and their underlines go.
 */
#include "edit/text_layout.h"

#include <algorithm>

#include "util/unicode_whitespace.h"

namespace folvane::edit {

std::optional<std::string> written_line(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (util::trim_whitespace(line).empty()) return std::nullopt;
  return std::string(line);
}

float baseline_from_top(float box_top, float baseline, float line_height, std::size_t i) {
  return box_top + baseline + static_cast<float>(i) * line_height;
}

UnderlineBar underline_bar(float baseline_y, float size) {
  // Size 12 gives a bar 0.6 thick, from 0.9 to 1.5 below the baseline; below size 6 the minimum
  // applies.
  const float t = std::max(0.05f * size, 0.3f);
  const float centre = baseline_y + 0.1f * size;
  return UnderlineBar{centre - t / 2, centre + t / 2};
}

}  // namespace folvane::edit
