// Text shown twice over itself: producers fake bold by printing each glyph,
// or each line, a second time a hair beside the first. The text page may
// then read both prints one after the other ("ggaasstt") where a reader
// sees the word once.
#pragma once

#include <vector>

#include "pdfium/pdfium_api.h"

namespace folvane::search {

// Whether character `index` of the text page is a second print of the
// character before it: the same code, not white space, its origin less than
// 0.15 of that character's height from the other's (no glyph but white
// space is that narrow). `codes` are the page's codes (page_codes).
bool second_print(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, const std::vector<char32_t>& codes,
                  int index);

}  // namespace folvane::search
