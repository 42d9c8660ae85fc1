// How a mark made from a search hit takes text: by the characters of the
// hit, not by what its rectangle touches. The hit's rectangle spans the ink
// of its own characters along the line and the font's height across it, so
// the centre of each of their boxes lies in it, while a neighbour whose box
// only reaches into it ("(" before the word, "." after it, a kerned or
// italic letter) keeps its centre outside. A glyph goes whole, its ink
// beyond the rectangle (an italic overhang, an accent) included.
#pragma once

#include <cstdint>
#include <vector>

#include "pdfium/pdfium_api.h"
#include "contentcut/cut_geometry.h"
#include "redact/redact_area.h"

namespace folvane::redact {

using contentcut::GlyphBox;

// Whether the glyph box and the area share a part of positive size.
bool glyph_meets(const GlyphBox& glyph, const RedactArea& area);

// Whether a hit's area takes the character of this box: the box's centre
// lies in the area (edges included), or, where the box or the area is empty
// (a font without outlines), in the area grown by half a point.
bool hit_takes(const Box& box, const RedactArea& area);

// The same for a glyph of the content stream: the centre of its
// parallelogram.
bool hit_takes_glyph(const GlyphBox& glyph, const RedactArea& area);

// Whether an area takes the glyph: a hit's by hit_takes_glyph, any other
// when it meets it (glyph_meets).
bool area_takes_glyph(const GlyphBox& glyph, const RedactArea& area);

// The areas that are not hits' (drawn by hand): those that take whatever
// they hold whole.
std::vector<RedactArea> drawn_areas(const std::vector<RedactArea>& areas);

// What the check after the cut finds of the text page's characters (other
// than white space and characters PDFium adds) under the marks.
enum class TextLeft : std::uint8_t {
  none,
  under_hit,    // a character a hit's area takes (hit_takes)
  under_drawn,  // a character whose box meets a drawn area (char_covered)
  unplaced,     // a character PDFium cannot place: where it stands is unknown
};

// Every character is looked at by its placed box (char_box): a glyph
// without ink (an empty box) by its loose box or its origin and advance, so
// that a font whose widths misplace its glyphs, or whose glyphs have no
// outline, cannot keep a character under a mark. The first kind found.
TextLeft text_left(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<RedactArea>& areas);

}  // namespace folvane::redact
