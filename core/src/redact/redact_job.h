// The redaction of a document's marks on the engine thread, page group by
// page group.
#pragma once

#include <string>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"
#include "redact/redacted_word.h"

namespace folvane::contentcut {
class ReadPdf;
}

namespace folvane::redact {

using contentcut::ReadPdf;

// The marks of one page, in the order they were given; `hits` tells for
// each of `rects` whether it was made from a search hit (missing entries:
// not).
struct PageGroup {
  bridge::u32 page = 0;
  std::vector<bridge::PdfNormRect> rects;
  std::vector<bool> hits;
};

// Groups in the order each page first appears.
std::vector<PageGroup> group_by_page(const std::vector<bridge::PdfRedaction>& marks);

// All words blacked out, page after page in group order; the first page
// that fails ends the job with its error (the pages before it stay redacted
// in `doc`, which is why it is given a scratch copy). `read` as for
// redact_pages.
engine::Result<std::vector<RedactedWord>> redact_job(const pdfium::Pdfium& api, engine::EngineDoc* doc, bridge::u32 handle,
                                                    const std::vector<PageGroup>& groups, ReadPdf* read = nullptr);

}  // namespace folvane::redact
