// What a page's objects look like, for telling whether a rewritten page
// still shows what it showed: per top-level object its kind, bounds, fill
// and stroke colour and, for text, the characters it shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "pdfium/pdfium_api.h"

namespace folvane::rewrite {

struct ObjectShot {
  int kind = 0;
  std::optional<std::array<float, 4>> bounds;  // left, bottom, right, top
  std::optional<std::array<unsigned, 4>> fill;
  std::optional<std::array<unsigned, 4>> stroke;
  std::u32string text;  // a text object's characters that are not white space
  // A text object in a font the file does not hold: PDFium sets it in a face
  // of its own choosing, whose measure may differ by a fraction of a point
  // from one reading of the file to the next.
  bool substituted = false;
};

// Every top-level object of the page in order; `text_page` the page's
// text page (null: no text read).
std::vector<ObjectShot> snapshot_objects(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                         pdfium::FPDF_TEXTPAGE text_page);

// The characters of a text that are not white space.
std::u32string visible_chars(std::string_view utf8);

// Same kind, bounds within `tolerance` points, same colours and text.
bool same_object(const ObjectShot& a, const ObjectShot& b, float tolerance);

}  // namespace folvane::rewrite
