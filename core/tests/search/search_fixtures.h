// Page characters laid out as PDFium's text page reports them: each line's
// characters side by side, 5 points wide and 10 high, lines 20 apart from
// the top down; between lines PDFium's generated "\r\n" without boxes.
// Positions are on the displayed page, from its box's lower-left corner; on
// a turned page the boxes are stored in user space, as PDFium reports them.
#pragma once

#include <string_view>

#include "search/page_chars.h"

namespace folvane::search::test {

inline const DisplayFrame kA4({0, 0, 595, 842}, 0);

inline BoxF char_box(float x, float line_top) { return {x, line_top - 10, x + 5, line_top}; }

// "\n" starts a new line.
inline PageChars chars_of(std::u32string_view text, const DisplayFrame& frame = kA4, float left = 72,
                          float top = 800) {
  PageChars chars;
  float x = left, line_top = top;
  for (char32_t c : text) {
    if (c == U'\n') {
      append_char(chars, U'\r', true, std::nullopt, frame);
      append_char(chars, U'\n', true, std::nullopt, frame);
      x = left;
      line_top -= 20;
      continue;
    }
    const BoxF shown = char_box(frame.box().left + x, frame.box().bottom + line_top);
    const PointF a = frame.to_user({shown.left, shown.bottom}), b = frame.to_user({shown.right, shown.top});
    append_char(chars, c, false, BoxF{a.x, a.y, b.x, b.y}, frame);
    x += 5;
  }
  return chars;
}

}  // namespace folvane::search::test
