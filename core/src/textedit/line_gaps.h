// The gap between the words of a line: measured from the line as the page
// places it, and written into a new line in its place. A typewriter face
// keeps its cell, a justified line its own widened gap, a sentence set
// apart by character spacing its break.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "text/display_frame.h"

namespace folvane::textedit {

// Per line (a group of text objects of the page), the gap between its
// words in thousandths of the text space unit `unit` (page points: the
// font size times the scale of the text matrix), measured along the
// writing direction of `matrix` from the end of a word's last glyph to the
// next word's first: the lower median of its gaps at word breaks (white
// space between two glyphs, or a gap the glyphs' positions make). None for
// a line whose glyphs show no word break.
engine::Result<std::vector<std::optional<double>>> line_word_gaps(const pdfium::Pdfium& api,
                                                                  const engine::EngineDoc& doc, std::uint32_t page,
                                                                  const std::vector<std::vector<std::uint32_t>>& lines,
                                                                  const text::Matrix& matrix, float unit);

// The lower median of the gaps that are known; none when none is.
std::optional<double> usual_gap(const std::vector<std::optional<double>>& gaps);

// What the font itself gives a word gap, in thousandths: a fixed-pitch
// face's cell, else its space's advance, else a third of the size (TeX's
// word gap where its fonts have no space glyph).
struct FontGap {
  std::optional<double> space;  // the advance of the space the font draws
  std::optional<double> cell;   // the advance every glyph of a fixed-pitch face has
  double gap() const;
};

// The TJ array (brackets included) of a line's words with `gap`
// thousandths between two words: the font's space (`space` its codes)
// followed by positioning for what the gap differs from its advance, or,
// without a space, positioning alone. Every further space (an empty word)
// adds a gap.
std::string spaced_words(const std::vector<std::string>& words, const std::optional<std::string>& space,
                         const FontGap& font, double gap);

}  // namespace folvane::textedit
