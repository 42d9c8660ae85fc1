#include "search/char_place.h"

#include <algorithm>
#include <cmath>

namespace folvane::search {
namespace {

// Below this a box's width or height is taken as none (a glyph's ink is
// never so thin at any size a page is read at).
constexpr float kLeast = 0.05f;

std::optional<BoxF> tight_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  double l = 0, r = 0, b = 0, t = 0;
  if (!api.FPDFText_GetCharBox(text_page, index, &l, &r, &b, &t)) return std::nullopt;
  return BoxF{static_cast<float>(std::min(l, r)), static_cast<float>(std::min(b, t)),
              static_cast<float>(std::max(l, r)), static_cast<float>(std::max(b, t))};
}

std::optional<BoxF> loose_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  pdfium::FS_RECTF r{};
  if (!api.FPDFText_GetLooseCharBox(text_page, index, &r)) return std::nullopt;
  return BoxF{std::min(r.left, r.right), std::min(r.bottom, r.top), std::max(r.left, r.right),
              std::max(r.bottom, r.top)};
}

// The box from the character's origin: as wide as the step to the next
// character on its baseline (else half the font's size), from a fifth of
// the size below the baseline to four fifths above it.
std::optional<BoxF> origin_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  double x = 0, y = 0;
  if (!api.FPDFText_GetCharOrigin(text_page, index, &x, &y)) return std::nullopt;
  float size = 0;
  pdfium::FPDF_PAGEOBJECT object = api.FPDFText_GetTextObject(text_page, index);
  if (object && api.FPDFTextObj_GetFontSize(object, &size)) {
    pdfium::FS_MATRIX m{};
    if (api.FPDFPageObj_GetMatrix(object, &m)) size *= std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  }
  if (!std::isfinite(size) || size <= 0) size = 1;
  double step = 0.5 * size;
  const int count = api.FPDFText_CountChars(text_page);
  double nx = 0, ny = 0;
  if (index + 1 < count && api.FPDFText_IsGenerated(text_page, index + 1) != 1 &&
      api.FPDFText_GetCharOrigin(text_page, index + 1, &nx, &ny) && std::fabs(ny - y) < 0.05 * size && nx > x &&
      nx - x < 4 * size) {
    step = nx - x;
  }
  return BoxF{static_cast<float>(x), static_cast<float>(y - 0.2 * size), static_cast<float>(x + step),
              static_cast<float>(y + 0.8 * size)};
}

}  // namespace

bool has_area(const BoxF& box) {
  return std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.bottom) && std::isfinite(box.top) &&
         box.right - box.left >= kLeast && box.top - box.bottom >= kLeast;
}

std::optional<BoxF> placed_char_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int index) {
  const std::optional<BoxF> tight = tight_box(api, text_page, index);
  if (tight && has_area(*tight)) return tight;
  const std::optional<BoxF> loose = loose_box(api, text_page, index);
  if (loose && has_area(*loose)) return loose;
  if (auto from_origin = origin_box(api, text_page, index)) return from_origin;
  return tight ? tight : loose;
}

std::vector<BoxF> placed_line_rects(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int first,
                                    int count) {
  std::vector<BoxF> rects;
  for (int i = first; i < first + count; ++i) {
    if (api.FPDFText_IsGenerated(text_page, i) == 1) continue;
    const std::optional<BoxF> box = placed_char_box(api, text_page, i);
    if (!box) continue;
    // On the line of the rectangle before when the middles of their
    // heights lie within each other.
    const float middle = (box->bottom + box->top) / 2;
    if (!rects.empty() && middle >= rects.back().bottom && middle <= rects.back().top) {
      BoxF& line = rects.back();
      line = {std::min(line.left, box->left), std::min(line.bottom, box->bottom), std::max(line.right, box->right),
              std::max(line.top, box->top)};
    } else {
      rects.push_back(*box);
    }
  }
  return rects;
}

}  // namespace folvane::search
