// Bridge body of redaction: the lock first, then the pages on the engine
// thread, then the rebuild that carries only the pages over.
#include "bridge/bodies.h"
#include "engine/engine_requests.h"
#include "lock/lock_registry.h"
#include "redact/redact_job.h"

namespace folvane::api {

Outcome<Unit> pdf_redact(u32 doc, List<PdfRedaction> marks) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  if (marks.empty()) return Unit{};
  auto words = engine::run_job(doc, [doc, groups = redact::group_by_page(marks)](engine::EngineDoc* d,
                                                                                  const engine::Pdfium& api) {
    return redact::redact_job(api, d, doc, groups);
  });
  if (!words) return fail(words.error().message());
  return engine::to_outcome(engine::request_rebuild_after_redaction(doc, std::move(words.value())));
}

}  // namespace folvane::api
