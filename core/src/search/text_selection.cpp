/*
 * Turns two points into a run of characters, then into text and line rectangles. select_range
 * starts from the outermost characters with boxes, replaces either end by nearest_char's choice
 * where a point is given, and puts the two in order. The run follows the order of the page's
 * characters, not their position on the page.
 */
#include "search/text_selection.h"

#include <algorithm>

#include "util/utf8_codec.h"

namespace folvane::search {

std::optional<std::size_t> nearest_char(const PageChars& chars, PointF p) {
  std::optional<std::size_t> best;
  float best_distance = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (!chars.boxes[i]) continue;
    const BoxF& b = *chars.boxes[i];
    const float dx = p.x < b.left ? b.left - p.x : p.x > b.right ? p.x - b.right : 0;
    const float dy = p.y < b.bottom ? b.bottom - p.y : p.y > b.top ? p.y - b.top : 0;
    // Zero inside the box. A character 10 to the side scores 10 and one 3 above scores 12, so a
    // point past a line's end stays on that line.
    const float distance = dx + 4 * dy;
    // On a tie the earlier character stays.
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

bridge::PdfTextSelection select_range(const PageChars& chars, const DisplayFrame& frame,
                                      std::optional<PointF> start, std::optional<PointF> end) {
  const auto has_box = [](const std::optional<BoxF>& b) { return b.has_value(); };
  const auto first_box = std::find_if(chars.boxes.begin(), chars.boxes.end(), has_box);
  // Past this point some character has a box, so nearest_char finds one and its result can be
  // dereferenced below.
  if (first_box == chars.boxes.end()) return {};
  std::size_t first = static_cast<std::size_t>(first_box - chars.boxes.begin());
  // Turns the distance from the back into an index: with 5 characters and the last box at index 3,
  // 5 - 1 - 1 = 3.
  std::size_t last = chars.size() - 1 - static_cast<std::size_t>(
                                            std::find_if(chars.boxes.rbegin(), chars.boxes.rend(), has_box) -
                                            chars.boxes.rbegin());
  if (start) first = *nearest_char(chars, frame.from_fractions(start->x, start->y));
  if (end) last = *nearest_char(chars, frame.from_fractions(end->x, end->y));
  const std::size_t lo = std::min(first, last), hi = std::max(first, last);
  bridge::PdfTextSelection selection;
  for (std::size_t i = lo; i <= hi; ++i) {
    const char32_t c = chars.codes[i];
    // Skipped codes add no text, but their boxes still go to char_rects.
    if (c != 0 && c != U'\r') util::append_utf8(selection.text, c);
  }
  selection.rects = char_rects(std::span(chars.boxes).subspan(lo, hi - lo + 1), frame);
  return selection;
}

}  // namespace folvane::search
