#include "textedit/line_objects.h"

#include <algorithm>
#include <cmath>

#include "edit/document_font.h"
#include "engine/pdfium_failure.h"
#include "pdfium/wide_string.h"

namespace folvane::textedit {

using engine::EngineError;
using engine::Result;

Result<ObjectStyle> object_style(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object) {
  ObjectStyle style;
  style.font = api.FPDFTextObj_GetFont(object);
  if (style.font) style.base_name = edit::base_font_name(api, style.font);
  pdfium::FS_MATRIX m;
  if (!api.FPDFPageObj_GetMatrix(object, &m)) return engine::engine_error_from_pdfium("matrix kan niet worden gelezen");
  style.matrix = text::Matrix{m.a, m.b, m.c, m.d, m.e, m.f};
  if (float size = 0; api.FPDFTextObj_GetFontSize(object, &size)) style.size = size;
  if (unsigned r = 0, g = 0, b = 0, a = 0; api.FPDFPageObj_GetFillColor(object, &r, &g, &b, &a)) {
    style.fill = {r, g, b, a};
  }
  return style;
}

std::optional<std::array<float, 4>> text_cut_box(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object) {
  float l = 0, b = 0, r = 0, t = 0;
  if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT ||
      !api.FPDFPageObj_GetBounds(object, &l, &b, &r, &t)) {
    return std::nullopt;
  }
  std::array<float, 4> box{l, b, r, t};
  pdfium::FS_MATRIX m;
  float size = 0, ascent = 0, descent = 0;
  pdfium::FPDF_FONT font = api.FPDFTextObj_GetFont(object);
  if (!font || !api.FPDFPageObj_GetMatrix(object, &m) || !api.FPDFTextObj_GetFontSize(object, &size) ||
      !api.FPDFFont_GetAscent(font, size, &ascent) || !api.FPDFFont_GetDescent(font, size, &descent)) {
    return box;
  }
  // Across the line: text space y, through the matrix's second column.
  const auto grow = [](float& low, float& high, float origin, float scale, float ascent, float descent) {
    const float a = origin + ascent * scale, d = origin + descent * scale;
    if (!std::isfinite(a) || !std::isfinite(d)) return;
    low = std::min({low, a, d});
    high = std::max({high, a, d});
  };
  constexpr float kAxis = 1e-4f;
  if (std::fabs(m.b) <= kAxis && std::fabs(m.c) <= kAxis) {
    grow(box[1], box[3], m.f, m.d, ascent, descent);
  } else if (std::fabs(m.a) <= kAxis && std::fabs(m.d) <= kAxis) {
    grow(box[0], box[2], m.e, m.c, ascent, descent);
  }
  return box;
}

Result<pdfium::ScopedPageObject> new_line_object(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                 pdfium::FPDF_FONT font, float size, const std::string& text) {
  pdfium::ScopedPageObject object(api, api.FPDFPageObj_CreateTextObj(document, font, size));
  if (!object) return engine::engine_error_from_pdfium("tekstobject kan niet worden gemaakt");
  const std::vector<unsigned short> wide = pdfium::wide_string(text);
  if (!api.FPDFText_SetText(object.get(), wide.data())) {
    return engine::engine_error_from_pdfium("tekst kan niet worden gezet");
  }
  return object;
}

}  // namespace folvane::textedit
