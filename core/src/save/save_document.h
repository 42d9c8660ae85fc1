// What a save of an open document produces, on the engine thread: PDFium's
// full rewrite, the resources its pages' content names kept, its OpenType
// CFF fonts stored as such, with the document information carried over and
// the lock applied; or, while the document still holds the signatures it was loaded
// with, the loaded bytes unchanged, since any rewrite would break them.
#pragma once

#include <functional>

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/records.h"

namespace folvane::save {

// Whether a save answers the loaded bytes: the handle's registered
// signatures were read from them, none were taken off, and no job has
// changed the document since.
bool signatures_stand(const engine::EngineDoc& doc, bridge::u32 handle);

// `level` is asked right before the lock pass.
engine::Result<bridge::Bytes> saved_bytes(const pdfium::Pdfium& api, const engine::EngineDoc& doc, bridge::u32 handle,
                                          const std::function<bridge::PdfLock()>& level);

}  // namespace folvane::save
