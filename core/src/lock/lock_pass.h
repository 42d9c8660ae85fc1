// The last step of every save: turns the bytes PDFium wrote (with the
// document information carried over) into the file to store.
#pragma once

#include <optional>

#include "engine/engine_error.h"
#include "folvane/bridge/records.h"

namespace folvane::lock {

// When the user took the document's signatures off, deletes the signed
// signature fields; then, for signOnly or sealed, encrypts the file so that
// it reads back at that level. With neither the bytes stay untouched. On
// failure the bytes are unusable and the error is a PDF error. Changes no
// registry.
std::optional<engine::EngineError> lock_pass(bridge::u32 doc, bridge::Bytes& bytes, bridge::PdfLock level);

}  // namespace folvane::lock
