/*
 * Tells a glyph printed over itself from a true double letter by the distance between the two
 * origins.
 */
#include "search/second_prints.h"

#include <cmath>

#include "util/unicode_whitespace.h"

namespace folvane::search {

bool second_print(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<char32_t>& codes,
                  int index) {
  if (index < 1 || static_cast<std::size_t>(index) >= codes.size()) return false;
  const char32_t c = codes[static_cast<std::size_t>(index)];
  // These tests need no PDFium call, so most characters are settled here.
  if (c == 0 || c != codes[static_cast<std::size_t>(index) - 1] || util::is_whitespace(c)) return false;
  pdfium::FS_RECTF before{};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!api.FPDFText_GetLooseCharBox(text_page, index - 1, &before) ||
      !api.FPDFText_GetCharOrigin(text_page, index - 1, &x0, &y0) ||
      !api.FPDFText_GetCharOrigin(text_page, index, &x1, &y1)) {
    return false;
  }
  const double height = std::fabs(static_cast<double>(before.top) - before.bottom);
  // At a height of 10 the limit is 1.5: origins 1 apart are a second print, 2 apart are two
  // letters. Without height there is no scale, so the answer is no.
  return height > 0 && std::hypot(x1 - x0, y1 - y0) < 0.15 * height;
}

}  // namespace folvane::search
