// A whole redaction as one change: the pages are redacted on a scratch copy
// of the open document and rebuilt from it, and only the finished result
// takes the open document's place. Until then nothing of the open document,
// its information or its handle changes.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "redact/redact_job.h"

namespace folvane::redact {

// On the engine thread. The page tree is checked for loops before any page
// is touched (the unreadable-document error); any page that fails, or a
// failed rebuild, fails the whole redaction with `current` unchanged. On
// success the handle's information snapshot is dropped: the rebuilt file
// holds the cleaned information itself; `attachments_gone` is set to the
// attached files that went with the redacted words.
engine::Result<std::unique_ptr<engine::EngineDoc>> redact_document(const pdfium::Pdfium& api,
                                                                   const engine::EngineDoc& current,
                                                                   bridge::u32 handle,
                                                                   const std::vector<PageGroup>& groups,
                                                                   std::size_t& attachments_gone);

}  // namespace folvane::redact
