/*
 * Applies one of two tests by the kind of area: a hit's area takes what has its centre inside, a
 * drawn one what it meets. area_takes_glyph makes that choice for glyphs of the content stream,
 * and text_left makes it again for the characters PDFium reads, stopping at the first one that an
 * area still takes or that has no box.
 */
#include "redact/hit_rule.h"

#include <algorithm>

#include "util/unicode_whitespace.h"

namespace folvane::redact {
namespace {

bool point_in(double x, double y, const RedactArea& area) {
  return x >= area.left && x <= area.right && y >= area.bottom && y <= area.top;
}

}  // namespace

bool hit_takes(const Box& box, const RedactArea& area) {
  // A character with an empty box makes an empty hit: it is taken within
  // half a point, as an empty box is by any area.
  const bool empty = box.right <= box.left || box.top <= box.bottom || area.right <= area.left ||
                     area.top <= area.bottom;
  // A box from 10 to 16 has its centre at 13, so an area from 14 to 20 does not take it although
  // the two overlap.
  return point_in((static_cast<double>(box.left) + box.right) / 2, (static_cast<double>(box.bottom) + box.top) / 2,
                  empty ? grown(area, 0.5f) : area);
}

bool glyph_meets(const GlyphBox& glyph, const RedactArea& area) {
  return contentcut::glyph_meets(glyph, contentcut::Rect{area.left, area.bottom, area.right, area.top});
}

bool hit_takes_glyph(const GlyphBox& g, const RedactArea& area) {
  // Half of both edge vectors added to the corner gives the centre of a slanted glyph too: x 100,
  // wx 10 and hx 2 give 106.
  return point_in(g.x + (g.wx + g.hx) / 2, g.y + (g.wy + g.hy) / 2, area);
}

bool area_takes_glyph(const GlyphBox& glyph, const RedactArea& area) {
  return area.hit ? hit_takes_glyph(glyph, area) : glyph_meets(glyph, area);
}

std::vector<RedactArea> drawn_areas(const std::vector<RedactArea>& areas) {
  std::vector<RedactArea> drawn;
  std::copy_if(areas.begin(), areas.end(), std::back_inserter(drawn), [](const RedactArea& a) { return !a.hit; });
  return drawn;
}

TextLeft text_left(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<RedactArea>& areas) {
  if (areas.empty()) return TextLeft::none;
  const int count = api.FPDFText_CountChars(text_page);
  for (int i = 0; i < count; ++i) {
    const unsigned c = api.FPDFText_GetUnicode(text_page, i);
    // Skipped before the box is read, so one of these without a place does not make the result
    // unplaced.
    if (c == 0 || c == 0x02 || c == 0xAD || util::is_whitespace(static_cast<char32_t>(c)) ||
        api.FPDFText_IsGenerated(text_page, i) == 1) {
      continue;
    }
    const std::optional<Box> box = char_box(api, text_page, i);
    if (!box) return TextLeft::unplaced;
    for (const RedactArea& a : areas) {
      if (a.hit ? hit_takes(*box, a) : char_covered(*box, {a})) return a.hit ? TextLeft::under_hit : TextLeft::under_drawn;
    }
  }
  return TextLeft::none;
}

}  // namespace folvane::redact
