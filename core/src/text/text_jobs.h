// The engine-thread work behind the page text functions: items, runs,
// blocks and block placement of one page. Each reads the page once.
#pragma once

#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"
#include "text/block_placement.h"
#include "text/text_runs.h"

namespace folvane::text {

engine::Result<std::vector<bridge::PdfTextItem>> page_text_items(const pdfium::Pdfium& api,
                                                                 const engine::EngineDoc& doc, bridge::u32 page);
engine::Result<std::vector<PageTextRun>> page_text_runs(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                        bridge::u32 page);
engine::Result<std::vector<bridge::PdfTextBlock>> text_blocks_job(const pdfium::Pdfium& api,
                                                                  const engine::EngineDoc& doc, bridge::u32 page);
engine::Result<BlockPlacement> block_placement_job(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                                   bridge::u32 page, std::vector<bridge::u32> objects);

}  // namespace folvane::text
