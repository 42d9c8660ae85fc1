/*
 * Places an RGBA image on a page as a new PDFium image object. Size, page and position are checked
 * before any PDFium object is created, and the page changes only at the final insertion, so an
 * earlier failure leaves it without the image.
 */
#include "edit/add_image.h"

#include "edit/image_pixels.h"
#include "edit/upright_placement.h"
#include "engine/page_geometry.h"
#include "engine/pdfium_failure.h"

namespace folvane::edit {

engine::Result<bridge::Unit> add_image(const pdfium::Pdfium& api, engine::EngineDoc& doc, const ImageRequest& r) {
  if (const auto problem = image_problem(r.width, r.height, r.rgba.size())) return engine::EngineError::pdf(*problem);
  auto page = engine::doc_page(api, doc, r.page);
  if (!page) return page.error();
  const engine::PageFrame frame = engine::page_frame(api, page.value().get());
  // Must come before the casts to int and the width * 4 stride below.
  if (!fits_pdfium_bitmap(r.width, r.height)) return engine::engine_error_from_pdfium("afbeelding is te groot");
  const engine::Affine m = image_matrix(frame, r.rect);
  for (const double v : {m.a, m.b, m.c, m.d, m.e, m.f}) {
    if (!engine::writable_number(v)) return engine::EngineError::pdf(engine::kInvalidPosition);
  }

  // PDFium uses this buffer in place rather than copying it. Declared before bitmap, it is
  // destroyed after it.
  bridge::Bytes pixels = bgra_copy(r.rgba);
  const pdfium::ScopedBitmap bitmap(api, api.FPDFBitmap_CreateEx(static_cast<int>(r.width), static_cast<int>(r.height),
                                                                 pdfium::FPDFBitmap_BGRA, pixels.data(),
                                                                 static_cast<int>(r.width * 4)));
  if (!bitmap) return engine::engine_error_from_pdfium("afbeelding kan niet worden gemaakt");
  pdfium::ScopedPageObject image(api, api.FPDFPageObj_NewImageObj(doc.document()));
  if (!image) return engine::engine_error_from_pdfium("afbeeldingsobject kan niet worden gemaakt");
  // The null page list with count 0 means no loaded pages are named for a cache refresh.
  if (!api.FPDFImageObj_SetBitmap(nullptr, 0, image.get(), bitmap.get())) {
    return engine::engine_error_from_pdfium("afbeelding kan niet worden gezet");
  }
  api.FPDFPageObj_Transform(image.get(), m.a, m.b, m.c, m.d, m.e, m.f);
  // The page takes ownership on insertion, hence release(); on the earlier error returns the
  // scoped wrapper still owns the object.
  api.FPDFPage_InsertObject(page.value().get(), image.release());
  page.value().mark_changed();
  return bridge::Unit{};
}

}  // namespace folvane::edit
