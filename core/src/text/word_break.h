// When a gap between glyphs is a word break: wider than a tenth of the
// font's height, the gap pdftotext reads as a space between words.
#pragma once

namespace folvane::text {

inline constexpr float kWordBreak = 0.1f;

inline bool is_word_break(float gap, float height) { return height > 0 && gap > kWordBreak * height; }

}  // namespace folvane::text
