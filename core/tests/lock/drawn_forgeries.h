// Pages that an update draws differently while their objects look as signing
// left them: appearances that cover the page, and a page whose FreeText is
// hidden under a white box until the order of its annotations changes. Built
// on the one-page files of pdf_updates.h (its font is object 5).
#pragma once

#include <string>

#include "pdf_updates.h"

namespace folvane::test {

// A form XObject w × h for an annotation's appearance, drawing `content`
// with the page's font as /F1.
inline std::string appearance(int w, int h, const std::string& content) {
  return "<< /Type /XObject /Subtype /Form /BBox [0 0 " + std::to_string(w) + " " + std::to_string(h) +
         "] /Resources << /Font << /F1 5 0 R >> >> /Length " + std::to_string(content.size()) + " >>\nstream\n" +
         content + "\nendstream";
}

// White over the whole 400 × 200 page with `text` on it where the page
// shows its own.
inline std::string page_cover(const std::string& text) {
  return appearance(400, 200, "1 g 0 0 400 200 re f BT 0 g /F1 14 Tf 20 100 Td (" + text + ") Tj ET");
}

// The page of text_page_pdf(text) with a FreeText annotation (30) showing
// `hidden` and a white box (31) drawn over it, in that order.
inline Octets noted_page_pdf(const std::string& text, const std::string& hidden) {
  return with_update(
      text_page_pdf(text),
      {{3, page_dict({30, 31})},
       {30, "<< /Type /Annot /Subtype /FreeText /Rect [20 140 320 164] /F 4 /Contents (x) /DA (/F1 14 Tf 0 g) "
            "/AP << /N 32 0 R >> >>"},
       {31, "<< /Type /Annot /Subtype /Square /Rect [10 130 330 174] /F 4 /AP << /N 33 0 R >> >>"},
       {32, appearance(300, 24, "BT /F1 14 Tf 2 6 Td (" + hidden + ") Tj ET")},
       {33, appearance(320, 44, "1 g 0 0 320 44 re f")}});
}

// The page of a noted page signed as field 0 (widget 10), as that
// signature lists its annotations.
inline std::string noted_page_signed() { return page_dict({30, 31, 10}); }

// The signed noted page with only the order of its annotations changed:
// the box is drawn first, the FreeText over it.
inline Octets annotations_reordered(const Octets& signed_noted) {
  return with_update(signed_noted, {{3, page_dict({31, 30, 10})}});
}

}  // namespace folvane::test
