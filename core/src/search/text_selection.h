// The text between two points of a page, or all of it, with the line
// rectangles of the selected characters.
#pragma once

#include <optional>

#include "search/page_chars.h"

namespace folvane::search {

// The character nearest to a displayed point; vertical distance weighs four
// times. Absent when no character has a box.
std::optional<std::size_t> nearest_char(const PageChars& chars, PointF point);

// From the start point's nearest character to the end point's (either may
// come first); without a point, from the first or to the last character
// that has a box. Points are page fractions, top-left origin.
bridge::PdfTextSelection select_range(const PageChars& chars, const DisplayFrame& frame,
                                      std::optional<PointF> start, std::optional<PointF> end);

}  // namespace folvane::search
