#include "textedit/line_objects.h"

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

Result<pdfium::FPDF_FONT> resolve_font(const pdfium::Pdfium& api, rewrite::RewriteTarget& target,
                                       const LineFont& font) {
  if (font.replacement) {
    auto loaded = load_font_into(api, target.document(), *font.replacement, font.text);
    if (loaded) target.keep_font(loaded.value());
    return loaded;
  }
  pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(target.page(), static_cast<int>(font.object));
  pdfium::FPDF_FONT own = object ? api.FPDFTextObj_GetFont(object) : nullptr;
  if (!own) return EngineError::pdf("geen tekst");
  return own;
}

Result<FontRewrite> rewrite_in_font(const pdfium::Pdfium& api, engine::EngineDoc& doc, std::uint32_t page,
                                    bool covered, const std::optional<FontChoice>& replacement,
                                    const std::string& stripped,
                                    const std::function<rewrite::PageChange(bool replaced)>& make) {
  if (covered) {
    auto own = rewrite::rewrite_page(api, doc, page, make(false));
    if (!own) return own.error();
    switch (own->verdict) {
      case rewrite::Verdict::done: return FontRewrite{std::move(own.value()), false};
      case rewrite::Verdict::content_lost: return EngineError::pdf(rewrite::kContentWouldBeLost);
      case rewrite::Verdict::text_not_shown: break;
    }
  }
  if (!replacement) return EngineError::missing_glyphs(stripped);
  auto other = rewrite::rewrite_page(api, doc, page, make(true));
  if (!other) return other.error();
  switch (other->verdict) {
    case rewrite::Verdict::done: return FontRewrite{std::move(other.value()), true};
    case rewrite::Verdict::content_lost: return EngineError::pdf(rewrite::kContentWouldBeLost);
    case rewrite::Verdict::text_not_shown: break;
  }
  return EngineError::pdf(kReplacementCannotShow);
}

}  // namespace folvane::textedit
