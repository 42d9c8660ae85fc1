/*
 * Widens the rectangle of a found occurrence until it covers whole glyphs. The page's images are
 * collected first, each with the size of its pixels in points, and passed in for each rectangle.
 * The characters centred in the rectangle then push its edges out to their loose boxes, and any
 * image under them sets a margin added at the end.
 */
#include "search/hit_marks.h"

#include <algorithm>
#include <cmath>

#include "search/char_place.h"

namespace folvane::search {

std::vector<ImageCell> page_images(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page) {
  std::vector<ImageCell> images;
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_IMAGE) continue;
    BoxF box;
    unsigned w = 0, h = 0;
    if (!api.FPDFPageObj_GetBounds(object, &box.left, &box.bottom, &box.right, &box.top) ||
        !api.FPDFImageObj_GetImagePixelSize(object, &w, &h) || w == 0 || h == 0) {
      continue;
    }
    // A 2550 by 3300 pixel scan filling 612 by 792 points has pixels of 0.24 points, which gives a
    // margin of 0.36 below.
    const float pixel = std::max((box.right - box.left) / static_cast<float>(w), (box.top - box.bottom) / static_cast<float>(h));
    if (std::isfinite(pixel) && pixel > 0) images.push_back({box, pixel});
  }
  return images;
}

BoxF hit_mark_box(const pdfium::Pdfium& api, pdfium::FPDF_TEXTPAGE text_page, int first, int count, BoxF rect,
                  const std::vector<ImageCell>& images) {
  BoxF out = rect;
  float margin = 0;
  for (int i = first; i < first + count; ++i) {
    const std::optional<BoxF> placed = placed_char_box(api, text_page, i);
    if (!placed) continue;
    const double cx = (static_cast<double>(placed->left) + placed->right) / 2;
    const double cy = (static_cast<double>(placed->bottom) + placed->top) / 2;
    // The test uses the rectangle as given, not the grown one, so characters on the occurrence's
    // other lines stay out and the order of characters does not matter.
    if (cx < rect.left || cx > rect.right || cy < rect.bottom || cy > rect.top) continue;
    pdfium::FS_RECTF loose{};
    if (api.FPDFText_GetLooseCharBox(text_page, i, &loose)) {
      // Across the line only: along it the neighbours begin where the
      // glyph's advance ends.
      const float angle = api.FPDFText_GetCharAngle(text_page, i);
      // Taking the angle modulo pi treats upside-down text as upright and 270 degrees as 90.
      // PDFium's error value, -1, counts as upright. Text near 45 degrees is neither upright nor
      // sideways and grows on both axes.
      const double turn = angle < 0 ? 0 : std::fmod(static_cast<double>(angle), M_PI);
      const bool upright = turn < M_PI / 8 || turn > M_PI * 7 / 8;
      const bool sideways = std::fabs(turn - M_PI / 2) < M_PI / 8;
      if (!sideways) {
        out.bottom = std::min({out.bottom, loose.bottom, loose.top});
        out.top = std::max({out.top, loose.bottom, loose.top});
      }
      if (!upright) {
        out.left = std::min({out.left, loose.left, loose.right});
        out.right = std::max({out.right, loose.left, loose.right});
      }
    }
    for (const ImageCell& image : images) {
      if (cx >= image.box.left && cx <= image.box.right && cy >= image.box.bottom && cy <= image.box.top) {
        // The coarsest image under any of the characters sets the margin; it stays 0 when none
        // lies over an image.
        margin = std::max(margin, 1.5f * image.pixel);
      }
    }
  }
  return {out.left - margin, out.bottom - margin, out.right + margin, out.top + margin};
}

}  // namespace folvane::search
