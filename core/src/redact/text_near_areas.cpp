/*
 * Thins out a page before its text page is read, by removing and freeing text objects too far from
 * the areas. Both public functions run keep_text_within and differ in the reach they give each
 * object; the second also counts the font size.
 */
#include "redact/text_near_areas.h"

#include <algorithm>
#include <cmath>

namespace folvane::redact {
namespace {

// The object's font size on the page (its size by its matrix's scale); 0
// when PDFium cannot tell.
float size_on_page(const pdfium::Pdfium& api, pdfium::FPDF_PAGEOBJECT object) {
  float size = 0;
  pdfium::FS_MATRIX m{};
  if (!api.FPDFTextObj_GetFontSize(object, &size) || !api.FPDFPageObj_GetMatrix(object, &m)) return 0;
  // The root of the determinant is the mean scale: size 12 under a matrix that doubles both
  // directions gives 12 * sqrt(4) = 24.
  size *= std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
  return std::isfinite(size) && size > 0 ? size : 0;
}

// Takes the text objects off `page` that lie farther than `reach` of them
// from every area.
template <typename Reach>
void keep_text_within(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas,
                      Reach reach) {
  // Without areas there is no distance to measure, so the page stays whole.
  if (areas.empty()) return;
  // Collected first, because removing during the walk would shift the indices and skip objects.
  std::vector<pdfium::FPDF_PAGEOBJECT> far;
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) continue;
    const std::optional<Box> box = object_bounds(api, object);
    if (box && !near_any(*box, areas, reach(object, *box))) far.push_back(object);
  }
  for (pdfium::FPDF_PAGEOBJECT object : far) {
    // Freed only once removed; until then the page still owns it.
    if (api.FPDFPage_RemoveObject(page, object)) api.FPDFPageObj_Destroy(object);
  }
}

}  // namespace

void keep_only_text_near(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas) {
  // In points: a box 10 high gets 72 (an inch), one 30 high gets 120.
  keep_text_within(api, page, areas,
                   [](pdfium::FPDF_PAGEOBJECT, const Box& box) { return std::max(72.f, 4 * (box.top - box.bottom)); });
}

void keep_only_text_that_may_reach(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page,
                                   const std::vector<RedactArea>& areas) {
  keep_text_within(api, page, areas, [&](pdfium::FPDF_PAGEOBJECT object, const Box& box) {
    return std::max({72.f, 4 * (box.top - box.bottom), 4 * size_on_page(api, object)});
  });
}

}  // namespace folvane::redact
