// The box a redaction mark made from a found occurrence covers: the whole
// glyphs, not just their ink. The rectangle PDFium gives for a line of the
// occurrence is grown to the full height of the line (the characters' loose
// boxes, from the font's descent to its ascent), and where the characters
// lie over an image (recognised text of a scan) by one and a half of the
// image's pixels on every side, so that no edge of a drawn glyph stays
// beside the black.
#pragma once

#include <vector>

#include "pdfium/pdfium_api.h"
#include "text/display_frame.h"

namespace folvane::search {

using text::BoxF;

// An image drawn on the page: its box in page points and the size of one of
// its pixels there (the larger of width and height).
struct ImageCell {
  BoxF box;
  float pixel = 0;
};

// The page's top-level images.
std::vector<ImageCell> page_images(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page);

// `rect` (page points) is one of the rectangles of the characters first ..
// first + count - 1; the characters whose boxes' centres lie in it decide
// its height and margin.
BoxF hit_mark_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int first, int count, BoxF rect,
                  const std::vector<ImageCell>& images);

}  // namespace folvane::search
