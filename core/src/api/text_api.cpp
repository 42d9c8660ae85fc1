// Bridge bodies of the page text functions: items, blocks and block
// placement. They read the document only, so they pass every lock level.
#include "bridge/bodies.h"
#include "engine/engine_requests.h"
#include "text/text_jobs.h"

namespace folvane::api {

using engine::EngineDoc;
using engine::Pdfium;

Outcome<List<PdfTextItem>> pdf_text_items(u32 doc, u32 page) {
  return engine::to_outcome(engine::with_document(
      doc, [page](EngineDoc& d, const Pdfium& api) { return text::page_text_items(api, d, page); }));
}

Outcome<List<PdfTextBlock>> pdf_text_blocks(u32 doc, u32 page) {
  return engine::to_outcome(engine::with_document(
      doc, [page](EngineDoc& d, const Pdfium& api) { return text::text_blocks_job(api, d, page); }));
}

Outcome<PdfBlockPlacement> pdf_text_block_placement(u32 doc, u32 page, List<u32> objects) {
  auto placed = engine::with_document(doc, [page, objects = std::move(objects)](EngineDoc& d, const Pdfium& api) {
    return text::block_placement_job(api, d, page, objects);
  });
  if (!placed) return fail(placed.error().message());
  PdfBlockPlacement out;
  for (const text::PointF& origin : placed->line_origins) {
    out.lefts.push_back(origin.x);
    out.baselines.push_back(origin.y);
  }
  out.lineHeight = placed->line_height;
  out.width = placed->width;
  out.fontSize = placed->font_size;
  return out;
}

}  // namespace folvane::api
