// Where a character stands on the page, also when PDFium gives its glyph no
// box of any size: a font whose program holds no outlines (the invisible
// text layer OCR programs write), a glyph without ink. Such a character is
// still a character: its box then comes from its loose box (its advance and
// the font's ascent and descent), else from its origin, the advance to the
// next character on its line and the font's size.
#pragma once

#include <optional>
#include <vector>

#include "pdfium/pdfium_api.h"
#include "text/display_frame.h"

namespace folvane::search {

using text::BoxF;

// Whether a box has an extent worth the name on both axes.
bool has_area(const BoxF& box);

// The character's box in page points: its ink box where that has an
// extent, else as described above; none for a character PDFium cannot
// place at all.
std::optional<BoxF> placed_char_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index);

// The rectangles of the characters first .. first + count - 1 (page points)
// from their placed boxes, one a line: for an occurrence whose rectangles
// PDFium gives without area.
std::vector<BoxF> placed_line_rects(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int first,
                                    int count);

}  // namespace folvane::search
