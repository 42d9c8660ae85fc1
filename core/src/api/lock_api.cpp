// Bridge bodies of the lock operations: taking signatures off and putting
// them back, writing finished bytes, and the locked saves.
#include <algorithm>

#include "bridge/bodies.h"
#include "engine/engine_requests.h"
#include "files/atomic_write.h"
#include "lock/adopt_signatures.h"
#include "lock/lock_info.h"
#include "lock/lock_registry.h"
#include "save/save_jobs.h"

namespace folvane::api {

// Both refusals return from inside the switch, so only the removed case reaches the unlock and a
// refused document keeps the level it had.
Outcome<PdfLock> pdf_remove_signatures(u32 doc) {
  switch (lock::take_off_signatures(doc)) {
    case lock::SignatureRemoval::no_signatures:
      return fail(engine::EngineError::pdf("dit document heeft geen digitale handtekening").message());
    case lock::SignatureRemoval::not_removable:
      return fail(engine::EngineError::pdf(
                      "dit document is verzegeld: de handtekening kan er niet af en het kan niet worden gewijzigd")
                      .message());
    case lock::SignatureRemoval::removed:
      break;
  }
  lock::set_lock(doc, PdfLock::none);
  return PdfLock::none;
}

Outcome<PdfLock> pdf_restore_signatures(u32 doc) {
  if (!lock::put_back_signatures(doc)) {
    return fail(engine::EngineError::pdf("er is geen handtekening om terug te zetten").message());
  }
  // The level goes up only after the signatures are back. The answer is then read from the
  // registry, so the caller gets the level that really holds.
  lock::raise_lock(doc, PdfLock::sealed);
  return lock::lock_level(doc);
}

// Takes no document id, so no lock level is consulted: the bytes go to the path as given.
Outcome<Unit> pdf_write_file(Str path, Bytes bytes) {
  if (auto error = files::atomic_write(path, bytes)) return fail(error->message());
  return Unit{};
}

Outcome<PdfLock> pdf_adopt_signatures(u32 doc, Bytes bytes) {
  return engine::to_outcome(lock::adopt_signatures(doc, std::move(bytes)));
}

Outcome<PdfLockInfo> pdf_inspect_lock(Bytes bytes) {
  auto probe = engine::request_inspect_lock(std::move(bytes));
  if (!probe) return fail(probe.error().message());
  return lock::lock_info_from(probe.value());
}

// A requested level below the document's own is overruled by std::max, so the bytes never carry
// less than the document holds. The open document's level stays as it is.
Outcome<Bytes> pdf_save_bytes_locked(u32 doc, PdfLock level) {
  return engine::to_outcome(save::save_bytes_job(doc, std::max(level, lock::lock_level(doc))));
}

Outcome<Unit> pdf_save_locked(u32 doc, Str path, PdfLock level) {
  // Worked out once, so the level written to the file and the level raised afterwards are the
  // same.
  const PdfLock written = std::max(level, lock::lock_level(doc));
  auto saved = save::save_locked_job(doc, std::move(path), written);
  // A failed save leaves the document's level alone. The test has to come before the result is
  // moved into the answer.
  if (saved) lock::raise_lock(doc, written);
  return engine::to_outcome(std::move(saved));
}

}  // namespace folvane::api
