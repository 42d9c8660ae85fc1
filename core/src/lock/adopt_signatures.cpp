#include "lock/adopt_signatures.h"

#include <algorithm>

#include "engine/engine_requests.h"
#include "lock/lock_registry.h"

namespace folvane::lock {

engine::Result<bridge::PdfLock> adopt_signatures(bridge::u32 doc, bridge::Bytes signed_bytes) {
  // Opened once as a document of its own, which reads its level and
  // signatures like any open, then closed again. Its signers' trust check
  // answers into both entries while they share its ticket.
  auto copy = engine::request_open_bytes(signed_bytes, std::nullopt);
  if (!copy) return copy.error();
  const bridge::u32 temporary = copy->handle;
  const bridge::PdfSignatureState state = signature_state(temporary);
  const std::uint64_t ticket = trust_ticket(temporary);
  const bridge::PdfLock level = lock_level(temporary);

  auto replaced = engine::replace_document(
      doc, [bytes = std::move(signed_bytes)](const pdfium::Pdfium& api,
                                             engine::EngineDoc&) mutable -> engine::Result<std::unique_ptr<engine::EngineDoc>> {
        auto loaded = engine::load_document(api, std::move(bytes), std::nullopt);
        if (loaded) loaded.value()->set_signatures_from_source(true);
        return loaded;
      });
  if (!replaced) {
    engine::close_document(temporary);
    return replaced.error();
  }
  raise_lock(doc, level);
  register_signatures(doc, state.signatures, state.removable, false, ticket);
  // Answers the check gave before the document shared the ticket are in
  // the temporary's entry only.
  std::vector<bridge::PdfSignerTrust> answers;
  for (const bridge::PdfSignatureInfo& s : signature_state(temporary).signatures) answers.push_back(s.trust);
  if (std::find(answers.begin(), answers.end(), bridge::PdfSignerTrust::checking) == answers.end()) {
    settle_signer_trust(ticket, answers);
  }
  engine::close_document(temporary);
  return lock_level(doc);
}

}  // namespace folvane::lock
