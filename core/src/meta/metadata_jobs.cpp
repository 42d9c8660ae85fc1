#include "meta/metadata_jobs.h"

#include "engine/engine_requests.h"
#include "meta/info_reading.h"
#include "meta/metadata_snapshots.h"
#include "pdfstr/pdf_strings.h"

namespace folvane::meta {
engine::Result<bridge::PdfMetadata> get_metadata_job(bridge::u32 doc) {
  return engine::with_document(doc, [doc](engine::EngineDoc& d, const pdfium::Pdfium& api)
                                        -> engine::Result<bridge::PdfMetadata> {
    return to_pdf_metadata(current_metadata(doc, api, d.document()), has_no_security_handler(api, d.document()));
  });
}

engine::Result<bridge::PdfMetadata> set_metadata_job(bridge::u32 doc, bridge::PdfMetadataEdit edit) {
  return engine::with_document(doc, [doc, edit = std::move(edit)](engine::EngineDoc& d, const pdfium::Pdfium& api)
                                        -> engine::Result<bridge::PdfMetadata> {
    if (!has_no_security_handler(api, d.document())) {
      return engine::EngineError::pdf("de eigenschappen van een beveiligd document kunnen niet worden gewijzigd");
    }
    const InfoRecord current = current_metadata(doc, api, d.document());
    std::optional<InfoRecord> next = apply_metadata_edit(current, edit, pdfstr::pdf_date_now_utc());
    if (!next) return to_pdf_metadata(current, true);
    store_snapshot(doc, *next);
    // The next save must write the new values, so it can no longer answer
    // the bytes the document was loaded from.
    d.mark_changed();
    return to_pdf_metadata(*next, true);
  });
}

}  // namespace folvane::meta
