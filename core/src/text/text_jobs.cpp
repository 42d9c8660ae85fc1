/*
 * Each job reads the page's facts once through read_page_text, passes a failure on unchanged, and
 * hands the facts to the rules for items, runs, blocks or placement. The results hold page data
 * for one call; nothing is kept between jobs.
 */
#include "text/text_jobs.h"

#include "text/page_text_reader.h"
#include "text/text_blocks.h"
#include "text/text_items.h"
#include "textedit/subset_fonts.h"

namespace folvane::text {

using engine::Result;

Result<std::vector<bridge::PdfTextItem>> page_text_items(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                         bridge::u32 page) {
  auto text = read_page_text(api, doc, page);
  if (!text) return text.error();
  std::vector<bridge::PdfTextItem> items = text_items_from_objects(text->objects, text->frame);
  // Runs on the finished list, because it works on the items themselves and not on the page facts.
  textedit::mark_subset_items(api, doc, items);
  return items;
}

Result<std::vector<PageTextRun>> page_text_runs(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                bridge::u32 page) {
  auto text = read_page_text(api, doc, page);
  if (!text) return text.error();
  return text_runs_from_objects(text->objects, text->frame);
}

Result<std::vector<bridge::PdfTextBlock>> text_blocks_job(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                          bridge::u32 page) {
  auto text = read_page_text(api, doc, page);
  if (!text) return text.error();
  std::vector<bridge::PdfTextItem> items = text_items_from_objects(text->objects, text->frame);
  // Must come before the blocks are built: each block copies one item as its style sample, and a
  // later change to the items would not reach that copy.
  textedit::mark_subset_items(api, doc, items);
  // Items and runs come from the same reading of the page, so the object indexes that link them
  // agree.
  return text_blocks_from(std::move(items), text_runs_from_objects(text->objects, text->frame), text->frame);
}

Result<BlockPlacement> block_placement_job(const pdfium::Pdfium& api, const engine::EngineDoc& doc, bridge::u32 page,
                                           std::vector<bridge::u32> objects) {
  auto text = read_page_text(api, doc, page);
  if (!text) return text.error();
  return place_block(text->objects, text->frame, std::move(objects));
}

}  // namespace folvane::text
