// The gaps a page's glyphs leave between each other, as the text page
// places them: the distance from the end of one glyph's box to the next
// glyph's origin along the writing direction.
#pragma once

#include "pdfium/pdfium_api.h"

namespace folvane::text {

// A character of the text page that draws a glyph (not white space, not
// generated): its origin and loose box; `placed` false for any other.
struct PlacedGlyph {
  bool placed = false;
  double x = 0, y = 0;
  pdfium::FS_RECTF box{};
};
PlacedGlyph placed_glyph(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index, char32_t c);

// The unit writing direction of a text object (its matrix's x axis); (1, 0)
// when the matrix cannot be read.
struct Direction {
  float x = 1, y = 0;
};
Direction writing_direction(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object);

// The gap from glyph `a` to the glyph `b` after it along `u`, and a's
// height across `u`; none unless both are placed.
struct GlyphGap {
  float gap = 0;
  float height = 0;
};
bool gap_between(const PlacedGlyph& a, const PlacedGlyph& b, Direction u, GlyphGap& out);

}  // namespace folvane::text
