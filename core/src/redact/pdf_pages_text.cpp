/*
 * Turns a PDF in memory into one UTF-8 string, page after page, and gives up with nothing, not a
 * partial text, when the document, a page or a page's text fails to load.
 */
#include "redact/pdf_pages_text.h"

#include "search/page_chars_reader.h"
#include "util/utf8_codec.h"

namespace folvane::redact {

PdfPagesText pdf_pages_text(const pdfium::Pdfium& api) {
  return [&api](std::span<const std::uint8_t> data) -> std::optional<std::string> {
    pdfium::ScopedDocument doc(api, api.FPDF_LoadMemDocument64(data.data(), data.size(), nullptr));
    if (!doc) return std::nullopt;
    std::string text;
    const int pages = api.FPDF_GetPageCount(doc.get());
    for (int i = 0; i < pages; ++i) {
      pdfium::FPDF_PAGE page = api.FPDF_LoadPage(doc.get(), i);
      if (page == nullptr) return std::nullopt;
      {
        // This block closes the text page before FPDF_ClosePage, as PDFium requires of a text
        // page.
        pdfium::ScopedTextPage text_page(api, api.FPDFText_LoadPage(page));
        if (!text_page) {
          api.FPDF_ClosePage(page);
          return std::nullopt;
        }
        for (char32_t c : search::page_codes(api, text_page.get())) util::append_utf8(text, c);
      }
      api.FPDF_ClosePage(page);
      text.push_back('\n');
    }
    return text;
  };
}

}  // namespace folvane::redact
