// Taking over the signatures of a signed copy of an open document.
#pragma once

#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::lock {

// The open document becomes the signed copy: its engine document is replaced
// by one loaded from `signed_bytes` under the same handle, so it shows the
// signed content and a save answers those bytes unchanged; its level is
// raised to the copy's and its signature record replaced by the copy's (not
// removed). Answers the document's level after that. A copy that does not
// open changes nothing.
engine::Result<bridge::PdfLock> adopt_signatures(bridge::u32 doc, bridge::Bytes signed_bytes);

}  // namespace folvane::lock
