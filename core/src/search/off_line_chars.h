// Characters raised or lowered off their line: a subscript or superscript
// set right after a word, with no space between ("CRC" with a lowered "u"
// reads "CRCu" in the text page). A reader sees the word and the script
// apart, and pdftotext reads them apart; a whole-word search does too.
#pragma once

#include <vector>

#include "pdfium/pdfium_api.h"

namespace folvane::search {

// Whether character `index` of the text page stands off the line of the
// character before it: both letters or digits that PDFium read from the
// page (not generated), both upright, and their baselines apart by more
// than a tenth of the taller one's height where one is set smaller (a
// script), by more than three tenths where both are of a size. `codes` are
// the page's codes (page_codes).
bool off_line_of_previous(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page,
                          const std::vector<char32_t>& codes, int index);

}  // namespace folvane::search
