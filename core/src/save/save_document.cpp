/*
 * Builds a save's bytes in stages, each working on the result of the one before. The source is
 * either the loaded bytes, a write already at hand or a new PDFium rewrite. Optional repairs
 * replace the buffer only when they return one, while a failed rewrite, metadata or lock stage
 * ends the save with its error.
 */
#include "save/save_document.h"

#include "lock/lock_pass.h"
#include "lock/lock_registry.h"
#include "meta/carry_metadata.h"
#include "meta/info_reading.h"
#include "save/kept_resources.h"
#include "save/opentype_fonts.h"
#include "save/pdfium_save.h"
#include "save/written_size.h"
#include "util/freed_memory.h"

namespace folvane::save {

bool signatures_stand(const engine::EngineDoc& doc, bridge::u32 handle) {
  if (!doc.signatures_from_source() || doc.changed()) return false;
  const bridge::PdfSignatureState state = lock::signature_state(handle);
  // An empty list gives false, so an unsigned document is rewritten even when unchanged.
  return !state.signatures.empty() && !state.removed;
}

engine::Result<bridge::Bytes> saved_bytes(const pdfium::Pdfium& api, const engine::EngineDoc& doc, bridge::u32 handle,
                                          const std::function<bridge::PdfLock()>& level) {
  // No later stage runs on this path, and `level` is not called.
  if (signatures_stand(doc, handle)) return doc.source_bytes();
  engine::Result<bridge::Bytes> bytes = bridge::Bytes{};
  if (const bridge::Bytes* written = doc.bytes_to_save()) {
    // A whole write of the document that nothing changed since (a
    // redaction's rebuild, a merge) is not written once more.
    bytes.value() = *written;
  } else {
    bytes = pdfium_save(api, doc);
    if (!bytes) return bytes.error();
    // If the table's highest object is 41, /Size becomes 42; a correct /Size yields nothing.
    if (auto sized = with_size_after_highest_object(bytes.value())) bytes.value() = std::move(*sized);
    if (doc.page_content_changed()) {
      if (auto kept = with_page_resources_kept(bytes.value(), doc.read_from_bytes())) bytes.value() = std::move(*kept);
      util::return_freed_memory();
    }
  }
  // Fonts PDFium embedded before such a write are stored as they are.
  if (auto stored = with_opentype_fonts_as_cff(bytes.value())) bytes.value() = std::move(*stored);
  // Both lambdas hold references to `api` and `doc`, so `facts` must not outlive this call.
  const meta::OpenDocumentFacts facts{[&] { return meta::read_info_record(api, doc.document()); },
                                      [&] { return meta::has_no_security_handler(api, doc.document()); }};
  if (auto error = meta::carry_metadata(handle, bytes.value(), facts)) return *error;
  // Last, so that the lock pass gets the bytes with their metadata already in place.
  if (auto error = lock::lock_pass(handle, bytes.value(), level())) return *error;
  return bytes;
}

}  // namespace folvane::save
