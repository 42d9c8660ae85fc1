// Bridge bodies of the plain saves: to bytes with the document's lock level,
// and to a path.
#include "bridge/bodies.h"
#include "lock/lock_registry.h"
#include "save/save_jobs.h"

namespace folvane::api {

Outcome<Bytes> pdf_save_bytes(u32 doc) {
  return engine::to_outcome(save::save_bytes_job(doc, lock::lock_level(doc)));
}

Outcome<Unit> pdf_save(u32 doc, Str path) { return engine::to_outcome(save::save_to_path_job(doc, std::move(path))); }

}  // namespace folvane::api
