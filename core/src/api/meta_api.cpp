// Bridge bodies of the document properties.
#include "bridge/bodies.h"
#include "lock/lock_registry.h"
#include "meta/metadata_jobs.h"

namespace folvane::api {

Outcome<PdfMetadata> pdf_get_metadata(u32 doc) { return engine::to_outcome(meta::get_metadata_job(doc)); }

// Reading the properties asks no lock. Writing does, and a refusal returns before the edit is
// handed to the job.
Outcome<PdfMetadata> pdf_set_metadata(u32 doc, PdfMetadataEdit edit) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  return engine::to_outcome(meta::set_metadata_job(doc, std::move(edit)));
}

}  // namespace folvane::api
