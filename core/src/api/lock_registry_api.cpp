// Synchronous bridge bodies over the lock and signature registries.
#include "bridge/bodies.h"
#include "lock/lock_registry.h"

namespace folvane::api {

PdfLock pdf_lock_level(u32 doc) { return lock::lock_level(doc); }

Unit pdf_raise_lock(u32 doc, PdfLock level) {
  lock::raise_lock(doc, level);
  return {};
}

PdfSignatureState pdf_signature_state(u32 doc) { return lock::signature_state(doc); }

}  // namespace folvane::api
