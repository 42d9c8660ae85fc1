/*
 * Reads the style of an existing text object through PDFium and makes new, unattached text
 * objects. Callers copy the style once with object_style and then create a line at a time with
 * new_line_object, which sets neither matrix nor colour.
 */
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
  // Without a matrix a new line could not be placed, so this failure ends the read, while the size
  // and colour reads below keep their defaults.
  if (!api.FPDFPageObj_GetMatrix(object, &m)) return engine::engine_error_from_pdfium("matrix kan niet worden gelezen");
  style.matrix = text::Matrix{m.a, m.b, m.c, m.d, m.e, m.f};
  if (float size = 0; api.FPDFTextObj_GetFontSize(object, &size)) style.size = size;
  if (unsigned r = 0, g = 0, b = 0, a = 0; api.FPDFPageObj_GetFillColor(object, &r, &g, &b, &a)) {
    style.fill = {r, g, b, a};
  }
  return style;
}

Result<pdfium::ScopedPageObject> new_line_object(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                                 pdfium::FPDF_FONT font, float size, const std::string& text) {
  pdfium::ScopedPageObject object(api, api.FPDFPageObj_CreateTextObj(document, font, size));
  if (!object) return engine::engine_error_from_pdfium("tekstobject kan niet worden gemaakt");
  // Held in a local so that the buffer outlives the call that reads it.
  const std::vector<unsigned short> wide = pdfium::wide_string(text);
  if (!api.FPDFText_SetText(object.get(), wide.data())) {
    return engine::engine_error_from_pdfium("tekst kan niet worden gezet");
  }
  return object;
}

}  // namespace folvane::textedit
