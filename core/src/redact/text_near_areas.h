// A page's text page costs time for every character it holds, while a
// redaction reads the characters near its marks only: the text objects far
// from every mark are taken off a page loaded for reading before its text
// page is read.
#pragma once

#include <vector>

#include "pdfium/pdfium_api.h"
#include "redact/redact_area.h"

namespace folvane::redact {

// Takes the text objects that lie far from every area off `page` and frees
// them. Far means more than an inch, and more than four times the object's
// height, between its box and each area: the characters read near the areas
// (their words, their ink and what lies next to them on the line and the
// lines around) stay as they are. Objects of other kinds, text in forms and
// text whose box cannot be read stay. `page` must be one that is closed
// without its content being written (loaded for reading only).
void keep_only_text_near(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas);

// The same for a check of what is left under the areas: an object stays
// also while it lies within four times its font size of an area, so that
// every character whose placed box (char_box: a glyph without ink is placed
// by its origin, its step to the next character and its font size) may
// reach into an area is still read, whatever its object's box says.
void keep_only_text_that_may_reach(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                   const std::vector<RedactArea>& areas);

}  // namespace folvane::redact
