// Letters the text page runs together where a reader sees them apart, and
// pdftotext reads them apart: a subscript or superscript set right after a
// word ("CRC" with a lowered "u" reads "CRCu"), and two words a gap
// separates where PDFium put no space ("invoked command" drawn as two runs
// of glyphs reads "invokedcommand"). A whole-word search sees them apart
// too.
#pragma once

#include <vector>

#include "pdfium/pdfium_api.h"

namespace folvane::search {

// Whether character `index` of the text page stands apart from the one
// before it, both letters or digits PDFium read from the page (not
// generated), both upright:
// - off its line: the baselines apart by more than a tenth of the taller
//   one's height where one is set smaller (a script), by more than three
//   tenths where both are of a size;
// - or after a gap on one baseline that is a word break
//   (text::is_word_break: wider than a tenth of the font's height).
// `codes` are the page's codes (page_codes).
bool apart_from_previous(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                         const std::vector<char32_t>& codes, int index);

}  // namespace folvane::search
