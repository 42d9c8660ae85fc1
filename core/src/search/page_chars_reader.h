// Reading a page's characters through PDFium's text page, on the engine thread.
#pragma once

#include "pdfium/pdfium_api.h"
#include "search/page_chars.h"

namespace folvane::search {

PageChars page_chars(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const DisplayFrame& frame);

}  // namespace folvane::search
