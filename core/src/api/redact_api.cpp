// Bridge body of redaction: the lock first, then the whole redaction on the
// engine thread, which takes the open document's place only when every
// page and the rebuild succeeded. Answers how many attached files went.
#include <memory>

#include "bridge/bodies.h"
#include "engine/engine_requests.h"
#include "lock/lock_registry.h"
#include "redact/redact_document.h"

namespace folvane::api {

Outcome<u32> pdf_redact(u32 doc, List<PdfRedaction> marks) {
  if (auto refused = lock::lock_guard(doc, true)) return fail(refused->message());
  if (marks.empty()) return u32{0};
  // Shared with the work: a reply that never comes leaves it running.
  auto attachments_gone = std::make_shared<std::size_t>(0);
  auto replaced = engine::replace_document(
      doc, [doc, groups = redact::group_by_page(marks), attachments_gone](const engine::Pdfium& api,
                                                                          engine::EngineDoc& current) {
        return redact::redact_document(api, current, doc, groups, *attachments_gone);
      });
  if (!replaced) return fail(replaced.error().message());
  // The attached files that went with the redacted words.
  return static_cast<u32>(*attachments_gone);
}

}  // namespace folvane::api
