// What PDFium reports about the text objects of one page, read once and then
// handed to the pure rules of items, runs, blocks and placement. Every field
// is as PDFium gives it in the page's user space; a fact PDFium could not
// report is absent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "text/display_frame.h"

namespace folvane::text {

struct FontFacts {
  std::string base_name;                   // empty when absent or not valid UTF-8
  std::optional<std::string> family_name;  // absent when it cannot be read
  std::optional<int> flags;                // the font descriptor's /Flags
  std::optional<int> weight;
  bool embedded = false;
};

// One top-level text object of the page.
struct TextObjectFacts {
  std::uint32_t object_index = 0;  // among all top-level objects, every kind counted
  int render_mode = 0;
  std::string text;  // UTF-8; empty when it cannot be read
  std::optional<Matrix> matrix;
  std::optional<Quad> bounds;  // the turned bounding quadrilateral
  float font_size = 0;         // 0 when it cannot be read
  std::optional<std::array<unsigned, 4>> fill;  // R, G, B, A
  FontFacts font;
};

// Render modes 3 (invisible) and 7 (clip only) show nothing.
inline bool shows_text(int render_mode) { return render_mode != 3 && render_mode != 7; }

}  // namespace folvane::text
