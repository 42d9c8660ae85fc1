// Bridge body of redaction: the lock first, then the whole redaction on the
// engine thread, which takes the open document's place only when every
// page and the rebuild succeeded.
#include <memory>

#include "bridge/bodies.h"
#include "engine/engine_requests.h"
#include "lock/lock_registry.h"
#include "redact/redact_document.h"

namespace folvane::api {

Outcome<Unit> pdf_redact(u32 doc, List<PdfRedaction> marks) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  if (marks.empty()) return Unit{};
  // Shared with the work: a reply that never comes leaves it running.
  auto attachments_gone = std::make_shared<std::size_t>(0);
  return engine::to_outcome(engine::replace_document(
      doc, [doc, groups = redact::group_by_page(marks), attachments_gone](const engine::Pdfium& api,
                                                                          engine::EngineDoc& current) {
        return redact::redact_document(api, current, doc, groups, *attachments_gone);
      }));
}

}  // namespace folvane::api
