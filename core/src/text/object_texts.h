// The text of each text object of a page as PDFium's text page holds it,
// read in one pass over the page's characters.
#pragma once

#include <string>
#include <unordered_map>

#include "pdfium/pdfium_api.h"
#include "text/glyph_gaps.h"

namespace folvane::text {

// What FPDFTextObj_GetText gives for every object, without its one pass
// over all characters per object (which makes a page of n objects cost n²).
// A character belongs to the object the text page names for it; a line
// break is written when an object's character follows other text on another
// line; a space that directly follows an object's character is written to
// that object. Within one object, a gap its positions make between two
// glyphs (character spacing, a shift inside a show operator) is a space
// when it is a word break (text/word_break.h), as pdftotext reads it.
class ObjectTexts {
 public:
  ObjectTexts(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page);

  // UTF-8, with the text page's mark for a hyphen that ends a line (U+0002)
  // given back as the hyphen the object shows; empty for an object the text
  // page holds no character of.
  std::string text_of(pdfium::FPDF_PAGEOBJECT object) const;

 private:
  struct State {
    std::u16string text;  // as the text page's wide string turns into UTF-16
    float line_y = 0;     // the baseline where the object's text last moved to
    long last = -1;       // the object's last character so far
    Direction dir;        // the object's writing direction
  };
  std::unordered_map<pdfium::FPDF_PAGEOBJECT, State> states_;
};

}  // namespace folvane::text
