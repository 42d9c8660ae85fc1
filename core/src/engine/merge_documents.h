// Merging open documents into a new one on the engine thread.
#pragma once

#include <vector>

#include "engine/document_table.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::engine {

// A new document holding every page of the listed documents, in list order
// (a handle listed twice is taken twice), registered under a new handle with
// no lock and removable, removed signatures. Every source must pass the
// strict lock guard first, and its page tree must not loop; the sources are
// not changed. Each document's outline, named destinations, links and page
// labels come along, pointing at the copies of its own pages
// (merge::merged_file).
Result<bridge::PdfDocumentInfo> merge_documents(const Pdfium& api, DocumentTable& table,
                                                const std::vector<bridge::u32>& docs);

}  // namespace folvane::engine
