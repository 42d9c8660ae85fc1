#include "redact/text_near_areas.h"

#include <algorithm>

namespace folvane::redact {

void keep_only_text_near(const pdfium::Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<RedactArea>& areas) {
  std::vector<pdfium::FPDF_PAGEOBJECT> far;
  const int count = api.FPDFPage_CountObjects(page);
  for (int i = 0; i < count; ++i) {
    pdfium::FPDF_PAGEOBJECT object = api.FPDFPage_GetObject(page, i);
    if (!object || api.FPDFPageObj_GetType(object) != pdfium::FPDF_PAGEOBJ_TEXT) continue;
    const std::optional<Box> box = object_bounds(api, object);
    if (!box) continue;
    if (!areas.empty() && !near_any(*box, areas, std::max(72.f, 4 * (box->top - box->bottom)))) {
      far.push_back(object);
    }
  }
  for (pdfium::FPDF_PAGEOBJECT object : far) {
    if (api.FPDFPage_RemoveObject(page, object)) api.FPDFPageObj_Destroy(object);
  }
}

}  // namespace folvane::redact
