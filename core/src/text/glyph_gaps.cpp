/*
 * Measures the space between two neighbouring glyphs by projecting the first one's box and the
 * second one's origin on the writing direction.
 */
#include "text/glyph_gaps.h"

#include <algorithm>
#include <cmath>

#include "util/unicode_whitespace.h"

namespace folvane::text {

PlacedGlyph placed_glyph(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index, char32_t c) {
  PlacedGlyph g;
  if (c == 0 || util::is_whitespace(c) || api.FPDFText_IsGenerated(text_page, index) == 1) return g;
  // One failed call leaves placed false, even if the origin was already filled in; read x, y and
  // box only when placed is true.
  g.placed = api.FPDFText_GetCharOrigin(text_page, index, &g.x, &g.y) &&
             api.FPDFText_GetLooseCharBox(text_page, index, &g.box);
  return g;
}

Direction writing_direction(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object) {
  pdfium::FS_MATRIX m{};
  if (!object || !api.FPDFPageObj_GetMatrix(object, &m)) return {};
  const float k = std::hypot(m.a, m.b);
  // Written this way round so that NaN is refused together with zero.
  if (!(k > 0)) return {};
  return {m.a / k, m.b / k};
}

bool gap_between(const PlacedGlyph& a, const PlacedGlyph& b, Direction u, GlyphGap& out) {
  if (!a.placed || !b.placed) return false;
  const pdfium::FS_RECTF& r = a.box;
  // The farthest corner along u. For u = (1, 0), a box from 10 to 16 and an origin at 18 give a
  // gap of 2; overlapping glyphs give a negative gap.
  const float end = std::max({r.left * u.x + r.top * u.y, r.right * u.x + r.top * u.y, r.left * u.x + r.bottom * u.y,
                              r.right * u.x + r.bottom * u.y});
  out.height = std::fabs(u.x) * std::fabs(r.top - r.bottom) + std::fabs(u.y) * std::fabs(r.right - r.left);
  out.gap = static_cast<float>(b.x) * u.x + static_cast<float>(b.y) * u.y - end;
  return true;
}

}  // namespace folvane::text
