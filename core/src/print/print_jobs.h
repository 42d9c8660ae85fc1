// The two engine jobs of a print run: the sizes of all pages, asked once
// before the dialog, and one page image per sheet.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::print {

using bridge::u32;

// A page's width and height in points, as PDFium reports them.
struct PageSize {
  float width = 0;
  float height = 0;
};

// One sheet's image: width × height pixels, rows top-down of exactly
// width × 4 bytes, each pixel blue, green, red, alpha.
struct PrintPageImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

struct RenderRequest {
  u32 page = 0;
  int width = 1;
  int height = 1;
  bool turn = false;  // a quarter turn clockwise
};

// On the engine thread: the size of every page below the page count. A page
// that does not load fails the walk (a partial list would print a partial
// document as if it were whole).
engine::Result<std::vector<PageSize>> page_sizes(const engine::Pdfium& api, const engine::EngineDoc& doc);

// On the engine thread: the page drawn in print mode over opaque white,
// annotations and the form layer included.
engine::Result<PrintPageImage> render_for_print(const engine::Pdfium& api, const engine::EngineDoc& doc,
                                                const RenderRequest& request);

// The jobs sent to the engine thread for a document handle.
engine::Result<std::vector<PageSize>> print_page_sizes_job(u32 doc);
engine::Result<PrintPageImage> print_render_job(u32 doc, const RenderRequest& request);

}  // namespace folvane::print
