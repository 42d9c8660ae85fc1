// Putting the pages of an open document into a new order (in memory; a
// later save writes it). Runs on the engine thread.
#pragma once

#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"

namespace folvane::edit {

// order[i] is the old index of the page that becomes page i; it must be a
// permutation of all page indices.
engine::Result<bridge::Unit> reorder_pages(const pdfium::Pdfium& api, engine::EngineDoc& doc,
                                           const std::vector<bridge::u32>& order);

}  // namespace folvane::edit
