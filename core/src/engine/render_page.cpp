/*
 * Turns one page of an open document into RGBA pixels, written straight into the memory of the
 * reply frame. A request is checked in order for its handle, page, size and memory, and only then
 * drawn. Text notes are kept out of the picture by setting their Hidden flag on the loaded page,
 * drawing, and clearing it again, so the page is altered for the length of a draw.
 */
#include "engine/render_page.h"

#include <algorithm>
#include <string>

#include "engine/pdfium_failure.h"

namespace folvane::engine {
namespace {

std::string size_text(bridge::u32 w, bridge::u32 h) { return std::to_string(w) + " × " + std::to_string(h); }

// Draws the page into `pixels` (w × h × 4 bytes, rows of w × 4) through a
// bitmap over that memory, so nothing is copied afterwards. The white fill
// covers every pixel: the memory need not be cleared before.
bool draw(const Pdfium& api, const EngineDoc& doc, pdfium::FPDF_PAGE page, std::uint8_t* pixels, int w, int h) {
  pdfium::ScopedBitmap bitmap(api, api.FPDFBitmap_CreateEx(w, h, pdfium::FPDFBitmap_BGRA, pixels, w * 4));
  if (!bitmap) return false;
  api.FPDFBitmap_FillRect(bitmap.get(), 0, 0, w, h, 0xFFFFFFFFul);
  // The reversed byte order makes PDFium write red first into a BGRA bitmap; the white fill reads
  // the same either way.
  const int flags = pdfium::FPDF_ANNOT | pdfium::FPDF_REVERSE_BYTE_ORDER;
  api.FPDF_RenderPageBitmap(bitmap.get(), page, 0, 0, w, h, 0, flags);
  if (doc.form()) api.FPDF_FFLDraw(doc.form(), bitmap.get(), page, 0, 0, w, h, 0, flags);
  return true;
}

}  // namespace

std::vector<int> visible_notes(const Pdfium& api, pdfium::FPDF_PAGE page) {
  std::vector<int> out;
  const int count = api.FPDFPage_GetAnnotCount(page);
  for (int i = 0; i < count; ++i) {
    pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(page, i));
    if (!annot) continue;
    // A note already hidden is left out of the list, since clearing the flag after the draw would
    // reveal it.
    if (api.FPDFAnnot_GetSubtype(annot.get()) == pdfium::FPDF_ANNOT_TEXT &&
        (api.FPDFAnnot_GetFlags(annot.get()) & pdfium::FPDF_ANNOT_FLAG_HIDDEN) == 0) {
      out.push_back(i);
    }
  }
  return out;
}

void set_annotations_hidden(const Pdfium& api, pdfium::FPDF_PAGE page, const std::vector<int>& indices, bool hidden) {
  for (int i : indices) {
    pdfium::ScopedAnnotation annot(api, api.FPDFPage_GetAnnot(page, i));
    if (!annot) continue;
    const int flags = api.FPDFAnnot_GetFlags(annot.get());
    // With Hidden being 2, flags 4 become 6 when hiding and 4 again when showing.
    const int wanted = hidden ? flags | pdfium::FPDF_ANNOT_FLAG_HIDDEN : flags & ~pdfium::FPDF_ANNOT_FLAG_HIDDEN;
    if (wanted != flags) api.FPDFAnnot_SetFlags(annot.get(), wanted);
  }
}

bool draw_as_shown(const Pdfium& api, const EngineDoc& doc, pdfium::FPDF_PAGE page, std::uint8_t* pixels, int w,
                   int h) {
  const std::vector<int> notes = visible_notes(api, page);
  set_annotations_hidden(api, page, notes, true);
  const bool drawn = draw(api, doc, page, pixels, w, h);
  // Runs before the result is looked at, so a failed draw does not leave the notes hidden.
  set_annotations_hidden(api, page, notes, false);
  return drawn;
}

Result<RenderedFrame> render_page(const Pdfium& api, const DocumentTable& table, bridge::u32 doc,
                                        bridge::u32 page, bridge::u32 width, bridge::u32 height) {
  const EngineDoc* d = table.find(doc);
  if (!d) return EngineError::unknown_document(doc);
  auto loaded = doc_page(api, *d, page);
  if (!loaded) return loaded.error();

  const bridge::u32 w = std::max<bridge::u32>(width, 1);
  const bridge::u32 h = std::max<bridge::u32>(height, 1);
  // The largest size let through, 16384 × 16384, is 2^28 pixels or 2^30 bytes, which fits the
  // frame's signed 32-bit octet count and the int casts below.
  if (w > kMaxRenderSide || h > kMaxRenderSide || std::uint64_t{w} * h > kMaxRenderPixels) {
    return engine_error_from_load("de pagina kan niet zo groot worden weergegeven (" + size_text(w, h) + " pixels)");
  }
  std::optional<RenderedFrame> out = RenderedFrame::allocate(w, h);
  if (!out) return engine_error_from_load("onvoldoende geheugen voor een weergave van " + size_text(w, h) + " pixels");

  if (!draw_as_shown(api, *d, loaded->get(), out->pixels().data(), static_cast<int>(w), static_cast<int>(h))) return engine_error_from_load("de weergave van " + size_text(w, h) + " pixels kon niet worden gemaakt");

  return std::move(*out);
}

}  // namespace folvane::engine
