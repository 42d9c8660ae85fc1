#include "search/apart_letters.h"

#include <algorithm>
#include <cmath>

#include "search/search_folding.h"
#include "text/word_break.h"

namespace folvane::search {
namespace {

// Whether PDFium's angle for a character is that of upright text (its
// error value, -1, is not).
bool upright(float angle) {
  constexpr float kTwoPi = 6.2831853f;
  return angle >= 0 && (angle < 0.01f || kTwoPi - angle < 0.01f);
}

}  // namespace

bool apart_from_previous(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                         const std::vector<char32_t>& codes, int index) {
  if (index < 1 || static_cast<std::size_t>(index) >= codes.size()) return false;
  const auto at = static_cast<std::size_t>(index);
  if (!is_word_char(codes[at - 1]) || !is_word_char(codes[at])) return false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  pdfium::FS_RECTF before{}, after{};
  if (!api.FPDFText_GetCharOrigin(text_page, index - 1, &x0, &y0) ||
      !api.FPDFText_GetCharOrigin(text_page, index, &x1, &y1) ||
      !api.FPDFText_GetLooseCharBox(text_page, index - 1, &before) ||
      !api.FPDFText_GetLooseCharBox(text_page, index, &after)) {
    return false;
  }
  const double h0 = std::fabs(static_cast<double>(before.top) - before.bottom);
  const double h1 = std::fabs(static_cast<double>(after.top) - after.bottom);
  const double taller = std::max(h0, h1), shift = std::fabs(y1 - y0);
  if (taller <= 0) return false;
  bool apart = false;
  if (shift >= 0.01) {
    // A script is set smaller as well as off the line (TeX lowers a
    // subscript by a sixth of the text's height); letters of one size
    // stand apart only much further off, beyond what a scan's text layer
    // jitters.
    const bool smaller = std::min(h0, h1) < 0.85 * taller;
    apart = shift > (smaller ? 0.1 : 0.3) * taller;
  } else {
    apart = x1 > x0 && text::is_word_break(after.left - before.right, static_cast<float>(taller));
  }
  return apart && api.FPDFText_IsGenerated(text_page, index - 1) == 0 &&
         api.FPDFText_IsGenerated(text_page, index) == 0 && upright(api.FPDFText_GetCharAngle(text_page, index - 1)) &&
         upright(api.FPDFText_GetCharAngle(text_page, index));
}

}  // namespace folvane::search
