/*
 * Reads a font's base name through PDFium and searches the document's text objects for the font
 * that bears a given name.
 */
#include "edit/document_font.h"

#include "util/utf8_codec.h"

namespace folvane::edit {
namespace {

bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    // The call moves i past the decoded character, as the loop header has no step of its own; `at`
    // keeps the start for the byte comparison.
    const char32_t c = util::next_code_point(s, i);
    // A decoded U+FFFD that was not written as its three bytes is a fault.
    if (c == 0xFFFD && s.compare(at, 3, "\xEF\xBF\xBD") != 0) return false;
  }
  return true;
}

}  // namespace

std::string base_font_name(const pdfium::Pdfium& api, pdfium::FPDF_FONT font) {
  const std::size_t length = api.FPDFFont_GetBaseFontName(font, nullptr, 0);
  if (length == 0) return {};
  std::string name(length, '\0');
  // The length from the first call sizes the buffer, and a second call that reports another length
  // yields an empty name.
  if (api.FPDFFont_GetBaseFontName(font, name.data(), name.size()) != length) return {};
  while (!name.empty() && name.back() == '\0') name.pop_back();
  return valid_utf8(name) ? name : std::string();
}

std::optional<FoundFont> find_document_font(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                            std::string_view name) {
  for (int index = 0;; ++index) {
    pdfium::FPDF_PAGE raw = api.FPDF_LoadPage(document, index);
    if (!raw) return std::nullopt;
    // Owns the page for this turn of the loop; on a match it moves out together with the font.
    engine::LoadedPage page(api, raw);
    const int count = api.FPDFPage_CountObjects(raw);
    for (int i = 0; i < count; ++i) {
      pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(raw, i);
      if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) continue;
      pdfium::FPDF_FONT font = api.FPDFTextObj_GetFont(object);
      if (font && base_font_name(api, font) == name) return FoundFont{std::move(page), font, index};
    }
  }
}

}  // namespace folvane::edit
