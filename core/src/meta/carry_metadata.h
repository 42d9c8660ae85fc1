// Deciding, after PDFium has written a document, whether its information is
// appended as an incremental update: always when the document has a
// metadata snapshot; otherwise only to replace a creator or producer that
// names PDFium in a document without a security handler.
#pragma once

#include <functional>
#include <optional>

#include "engine/engine_error.h"
#include "folvane/bridge/types.h"
#include "meta/info_record.h"

namespace folvane::meta {

// What the decision reads of the open document (through PDFium, on the
// engine thread), asked only when needed.
struct OpenDocumentFacts {
  std::function<InfoRecord()> read_info;  // the /Info values, trimmed
  std::function<bool()> unprotected;      // no security handler at all
};

// Leaves the bytes unchanged when nothing is to be written; a failed write
// fails the save (the bytes are then unchanged too).
std::optional<engine::EngineError> carry_metadata(bridge::u32 doc, bridge::Bytes& bytes,
                                                  const OpenDocumentFacts& facts);

}  // namespace folvane::meta
