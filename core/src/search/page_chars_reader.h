// Reading a page's characters through PDFium's text page, on the engine thread.
#pragma once

#include "pdfium/pdfium_api.h"
#include "search/page_chars.h"

namespace folvane::search {

PageChars page_chars(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const DisplayFrame& frame);

// The codes of page_chars alone, without reading any box.
std::vector<char32_t> page_codes(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page);

// The boxes page_chars gives the characters [first, last], read for those
// characters only.
std::vector<std::optional<BoxF>> page_char_boxes(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                                                 const DisplayFrame& frame, std::size_t first, std::size_t last);

}  // namespace folvane::search
