/*
 * Deletes the signed fields when the registry says the signatures were taken off, then encrypts
 * unless the level is none; the first error ends the pass.
 */
#include "lock/lock_pass.h"

#include "lock/lock_encryption.h"
#include "lock/lock_registry.h"
#include "lock/signature_removal.h"

namespace folvane::lock {

std::optional<engine::EngineError> lock_pass(bridge::u32 doc, bridge::Bytes& bytes, bridge::PdfLock level) {
  if (signatures_removed(doc)) {
    if (auto error = remove_signed_fields(bytes)) return error;
  }
  if (level == bridge::PdfLock::none) return std::nullopt;
  return encrypt_for_lock(bytes, level);
}

}  // namespace folvane::lock
