// The whole document written by PDFium into memory: a complete rewrite
// (FPDF_SaveAsCopy with flags 0), not an incremental save.
#pragma once

#include "engine/engine_doc.h"
#include "engine/result.h"
#include "folvane/bridge/types.h"

namespace folvane::save {

// On the engine thread. A failure is a PDF error. A rewrite that would lose
// what a page holds, because PDFium read its dictionary otherwise than the
// file holds it, is refused (save/page_reading.h).
engine::Result<bridge::Bytes> pdfium_save(const pdfium::Pdfium& api, const engine::EngineDoc& doc);
// The same with room for `expected` bytes.
engine::Result<bridge::Bytes> pdfium_save(const pdfium::Pdfium& api, const engine::EngineDoc& doc,
                                          std::size_t expected);

// The same for any PDFium document, with room for `expected` bytes, as
// PDFium writes it: for a document the engine made itself.
engine::Result<bridge::Bytes> pdfium_save(const pdfium::Pdfium& api, pdfium::FPDF_DOCUMENT document,
                                          std::size_t expected);

}  // namespace folvane::save
