/*
 * Reads page sizes from PDFium and draws single pages into pixel buffers for printing. The two job
 * functions pass a callback to with_document, which supplies the open document and the PDFium
 * functions; page_sizes and render_for_print do the work inside it. A rendered page is copied from
 * a PDFium bitmap, which has its own row stride, into a vector of tightly packed rows, so the
 * result does not depend on the bitmap.
 */
#include "print/print_jobs.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/engine_requests.h"
#include "engine/pdfium_failure.h"
#include "engine/render_page.h"

namespace folvane::print {
namespace {

std::string size_text(int w, int h) { return std::to_string(w) + " × " + std::to_string(h); }

}  // namespace

engine::Result<std::vector<PageSize>> page_sizes(const engine::Pdfium& api, const engine::EngineDoc& doc) {
  const int count = api.FPDF_GetPageCount(doc.document());
  if (count <= 0) return engine::EngineError::pdf("het document heeft geen pagina's");
  std::vector<PageSize> sizes;
  sizes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    engine::LoadedPage page(api, api.FPDF_LoadPage(doc.document(), i));
    if (!page.get()) return engine::EngineError::pdf("pagina " + std::to_string(i + 1) + " kan niet worden geladen");
    sizes.push_back(PageSize{api.FPDF_GetPageWidthF(page.get()), api.FPDF_GetPageHeightF(page.get())});
  }
  return sizes;
}

engine::Result<PrintPageImage> render_for_print(const engine::Pdfium& api, const engine::EngineDoc& doc,
                                                const RenderRequest& request) {
  auto loaded = engine::doc_page(api, doc, request.page);
  if (!loaded) return loaded.error();
  const int w = request.width;
  const int h = request.height;
  // Both sides are bounded before they are multiplied, and the product is taken in 64 bits, so it
  // cannot overflow.
  if (w < 1 || h < 1 || w > static_cast<int>(engine::kMaxRenderSide) ||
      h > static_cast<int>(engine::kMaxRenderSide) ||
      static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > engine::kMaxRenderPixels) {
    return engine::engine_error_from_pdfium("de pagina kan niet zo groot worden afgedrukt (" + size_text(w, h) +
                                            " pixels)");
  }
  // With a null buffer and stride 0, PDFium allocates the pixels and picks the stride itself.
  pdfium::ScopedBitmap bitmap(api, api.FPDFBitmap_CreateEx(w, h, pdfium::FPDFBitmap_BGRA, nullptr, 0));
  if (!bitmap) {
    return engine::engine_error_from_pdfium("de afdruk van " + size_text(w, h) + " pixels kon niet worden gemaakt");
  }
  // The page does not paint its own paper. Without this fill, untouched pixels would keep the
  // bitmap's initial contents.
  api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, w, h, 0xFFFFFFFFul);
  // 1 is a quarter turn clockwise. Width and height are those of the image after the turn, so a
  // turned 595 × 842 page asks for a wide image.
  const int rotate = request.turn ? 1 : 0;
  const int flags = pdfium::FPDF_ANNOT | pdfium::FPDF_PRINTING;
  api.FPDF_RenderPageBitmap(bitmap.get(), loaded->get(), 0, 0, w, h, rotate, flags);
  // Form fields are drawn by this separate call, with the same rectangle, rotation and flags so
  // that they line up with the page.
  if (doc.form()) api.FPDF_FFLDraw(doc.form(), bitmap.get(), loaded->get(), 0, 0, w, h, rotate, flags);

  PrintPageImage out;
  out.width = api.FPDFBitmap_GetWidth(bitmap.get());
  out.height = api.FPDFBitmap_GetHeight(bitmap.get());
  const int stride = api.FPDFBitmap_GetStride(bitmap.get());
  const auto* buffer = static_cast<const std::uint8_t*>(api.FPDFBitmap_GetBuffer(bitmap.get()));
  // The copies below read width × 4 bytes from each row; a shorter stride would take them past the
  // end of the buffer.
  if (buffer == nullptr || stride <= 0 || out.height <= 0 || out.width <= 0 || stride < out.width * 4) {
    return engine::engine_error_from_pdfium("de afdruk van " + size_text(w, h) + " pixels kon niet worden gemaakt");
  }
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  try {
    out.pixels.resize(row * static_cast<std::size_t>(out.height));
  } catch (const std::bad_alloc&) {
    return engine::engine_error_from_pdfium("onvoldoende geheugen voor een afdruk van " + size_text(w, h) + " pixels");
  }
  // Padding between rows must go, as the image is read in steps of exactly width × 4. A width of 3
  // gives 12 bytes a row; with a stride of 16, the last 4 are left behind.
  if (static_cast<std::size_t>(stride) == row) {
    std::memcpy(out.pixels.data(), buffer, out.pixels.size());
  } else {
    for (int r = 0; r < out.height; ++r) {
      std::memcpy(out.pixels.data() + row * static_cast<std::size_t>(r),
                  buffer + static_cast<std::size_t>(stride) * static_cast<std::size_t>(r), row);
    }
  }
  return out;
}

engine::Result<std::vector<PageSize>> print_page_sizes_job(u32 doc) {
  return engine::with_document(doc, [](engine::EngineDoc& d, const engine::Pdfium& api) { return page_sizes(api, d); });
}

engine::Result<PrintPageImage> print_render_job(u32 doc, const RenderRequest& request) {
  // The request is captured by value, so the job does not refer to the caller's object.
  return engine::with_document(doc, [request](engine::EngineDoc& d, const engine::Pdfium& api) {
    return render_for_print(api, d, request);
  });
}

}  // namespace folvane::print
