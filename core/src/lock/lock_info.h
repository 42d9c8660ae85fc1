// The answer of a lock inspection of a file's bytes.
#pragma once

#include "folvane/bridge/records.h"
#include "lock/lock_registry.h"

namespace folvane::lock {

// Sealed only when the bytes open, are encrypted, their permissions express
// sealed and they carry at least one signature.
inline bridge::PdfLockInfo lock_info_from(const LockProbe& probe) {
  bridge::PdfLockInfo info;
  info.opened = probe.opened;
  info.encrypted = probe.encrypted;
  info.signatureCount = probe.signature_count;
  info.sealed = probe.opened && probe.encrypted && probe.permission_level == bridge::PdfLock::sealed &&
                probe.signature_count >= 1;
  return info;
}

}  // namespace folvane::lock
