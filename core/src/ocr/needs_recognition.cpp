/*
 * Fetches a page's text from PDFium inside one engine job and counts the characters that are not
 * white space. The text takes two calls, first for its length and then for its units. A page
 * without text answers true at once, while a page or text that cannot be loaded comes back as an
 * error.
 */
#include "ocr/needs_recognition.h"

#include <algorithm>
#include <vector>

#include "engine/engine_requests.h"
#include "engine/pdfium_failure.h"
#include "util/unicode_whitespace.h"

namespace folvane::ocr {
namespace {

// Characters that are not white space, surrogate pairs counting once.
int visible_characters(const std::vector<unsigned short>& units) {
  int count = 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    // A high surrogate joins only with a low one right after it; a lone surrogate is tested as a
    // character of its own.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;
      c = 0x10000;  // beyond the Basic Multilingual Plane: never white space
    }
    if (!util::is_whitespace(c)) ++count;
  }
  return count;
}

}  // namespace

engine::Result<bool> needs_ocr_job(bridge::u32 doc, bridge::u32 page) {
  return engine::with_document(doc, [page](engine::EngineDoc& d, const pdfium::Pdfium& api) -> engine::Result<bool> {
    auto loaded = engine::doc_page(api, static_cast<const engine::EngineDoc&>(d), page);
    if (!loaded) return loaded.error();
    const pdfium::FPDF_PAGE p = loaded.value().get();
    // Declared after the page, so it is released before it.
    pdfium::ScopedTextPage text(api, api.FPDFText_LoadPage(p));
    if (!text) return engine::engine_error_from_pdfium("paginatekst kan niet worden gelezen");
    const double right = api.FPDF_GetPageWidthF(p);
    const double top = api.FPDF_GetPageHeightF(p);
    const int length = api.FPDFText_GetBoundedText(text.get(), 0, top, right, 0, nullptr, 0);
    if (length <= 0) return true;
    std::vector<unsigned short> units(static_cast<std::size_t>(length));
    const int read = api.FPDFText_GetBoundedText(text.get(), 0, top, right, 0, units.data(), length);
    // Cut to what the second call reports, and to nothing when it fails; otherwise the unwritten
    // zero units would be tested as characters.
    units.resize(static_cast<std::size_t>(read > 0 ? std::min(read, length) : 0));
    return visible_characters(units) < kTextPageCharacters;
  });
}

}  // namespace folvane::ocr
