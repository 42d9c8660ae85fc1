// Where the lines and underline bars of new text go, in the frame the page
// is shown in: points from its top-left corner, y downwards.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace folvane::edit {

// The line as it is written: without its trailing carriage returns, or
// nothing when what remains is blank (such a line gets no text object but
// still takes its place).
std::optional<std::string> written_line(std::string_view line);

// The displayed height (points from the top) of line i's baseline: the box
// top, the first baseline below it, then one line height per line.
float baseline_from_top(float box_top, float baseline, float line_height, std::size_t i);

// An underline bar under a line: its vertical extent in the displayed frame.
struct UnderlineBar {
  float top = 0, bottom = 0;  // displayed y, top < bottom
};

// Thickness max(0.05 × size, 0.3), centred 0.1 × size below the baseline.
UnderlineBar underline_bar(float baseline_y, float size);

}  // namespace folvane::edit
