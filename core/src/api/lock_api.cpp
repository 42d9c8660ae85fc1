// Bridge bodies of the lock operations: taking signatures off and putting
// them back, writing finished bytes, and the locked saves.
#include "bridge/bodies.h"
#include "files/atomic_write.h"
#include "lock/lock_registry.h"

namespace folvane::api {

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
  lock::raise_lock(doc, PdfLock::sealed);
  return lock::lock_level(doc);
}

Outcome<Unit> pdf_write_file(Str path, Bytes bytes) {
  if (auto error = files::atomic_write(path, bytes)) return fail(error->message());
  return Unit{};
}

}  // namespace folvane::api
