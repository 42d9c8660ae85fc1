/*
 * Keeps two mutex-guarded maps for open documents, one of lock levels and one of signature lists
 * with their flags. Loading or merging starts both afresh; lock_guard then decides from the level
 * whether a change may go ahead, and the removed flag tells the save whether to delete signed
 * fields. Two later verdicts reach the signatures by ticket: signer trust and the drawn check.
 * Trust answers that arrive while a drawn check is pending are held until it settles, because they
 * depend on the verified flag that check can clear.
 */
#include "lock/lock_registry.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <unordered_map>

namespace folvane::lock {
namespace {

struct SignatureEntry {
  List<PdfSignatureInfo> signatures;
  bool removable = false;
  bool removed = false;
  std::uint64_t ticket = 0;
  bool drawn_pending = false;  // the drawn check of the signatures is under way
  std::optional<std::vector<bridge::PdfSignerTrust>> trust_waiting;  // answers that came before it ended
};

// What is kept per open document. The engine thread forgets a document as
// it closes, and it may still be doing so while the process exits: the
// registry is never destroyed, so that it outlives every thread.
struct Registry {
  std::mutex levels_mu;
  std::unordered_map<u32, PdfLock> levels;
  std::mutex signatures_mu;
  std::unordered_map<u32, SignatureEntry> signatures;
};

// The function-local static is initialised once, even when threads race to the first call.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

}  // namespace

// Permission value 8 (changing content) means no lock; without it, 256 (filling in forms)
// separates signOnly from sealed. So 2836 (2048+512+256+16+4) gives signOnly and 2580 gives
// sealed. A signature raises lock_level to sealed whatever the permissions say, while
// permission_level keeps the file's own answer.
LockProbe probe_from(int security_handler_revision, unsigned long permissions, int signature_count) {
  LockProbe p;
  p.opened = true;
  p.encrypted = security_handler_revision >= 0;
  if (!p.encrypted || (permissions & 8u) != 0) p.permission_level = PdfLock::none;
  else if ((permissions & 256u) != 0) p.permission_level = PdfLock::signOnly;
  else p.permission_level = PdfLock::sealed;
  p.signature_count = signature_count > 0 ? static_cast<u32>(signature_count) : 0;
  p.lock_level = p.signature_count >= 1 ? PdfLock::sealed : p.permission_level;
  return p;
}

PdfLock lock_level(u32 doc) {
  std::lock_guard<std::mutex> lock(registry().levels_mu);
  auto it = registry().levels.find(doc);
  return it == registry().levels.end() ? PdfLock::none : it->second;
}

void raise_lock(u32 doc, PdfLock level) {
  std::lock_guard<std::mutex> lock(registry().levels_mu);
  PdfLock& stored = registry().levels.try_emplace(doc, PdfLock::none).first->second;
  // std::max compares the enumerators' values, so they must run from weakest to strictest.
  stored = std::max(stored, level);
}

void set_lock(u32 doc, PdfLock level) {
  std::lock_guard<std::mutex> lock(registry().levels_mu);
  registry().levels[doc] = level;
}

void register_signatures(u32 doc, List<PdfSignatureInfo> signatures, bool removable, bool removed,
                         std::uint64_t ticket) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  if (signatures.empty()) {
    registry().signatures.erase(doc);
    return;
  }
  SignatureEntry entry{std::move(signatures), removable, removed, ticket, false, std::nullopt};
  // A list that shares the ticket of one whose drawn check is under way
  // (an adopted copy) waits for it too.
  for (const auto& [other, e] : registry().signatures) {
    // Ticket 0 ties no lists together, so it never inherits a pending check. The document's own
    // old entry is skipped, as it is about to be replaced.
    if (ticket != 0 && e.ticket == ticket && e.drawn_pending && other != doc) {
      entry.drawn_pending = true;
      entry.trust_waiting = e.trust_waiting;
    }
  }
  registry().signatures[doc] = std::move(entry);
}

PdfSignatureState signature_state(u32 doc) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  auto it = registry().signatures.find(doc);
  if (it == registry().signatures.end()) return {};
  return PdfSignatureState{it->second.signatures, it->second.removable, it->second.removed};
}

bool mark_signatures_removed(u32 doc, bool removed) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  auto it = registry().signatures.find(doc);
  if (it == registry().signatures.end()) return false;
  it->second.removed = removed;
  return true;
}

bool signatures_removed(u32 doc) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  auto it = registry().signatures.find(doc);
  return it != registry().signatures.end() && it->second.removed;
}

// Test and set happen under one lock, so the entry cannot change between them. Only the flag
// moves: the stored level stays, and lowering it takes a separate set_lock. A second call reports
// removed again.
SignatureRemoval take_off_signatures(u32 doc) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  auto it = registry().signatures.find(doc);
  if (it == registry().signatures.end()) return SignatureRemoval::no_signatures;
  if (!it->second.removable) return SignatureRemoval::not_removable;
  it->second.removed = true;
  return SignatureRemoval::removed;
}

bool put_back_signatures(u32 doc) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  auto it = registry().signatures.find(doc);
  if (it == registry().signatures.end() || !it->second.removed) return false;
  it->second.removed = false;
  return true;
}

std::uint64_t new_trust_ticket() {
  static std::atomic<std::uint64_t> last{0};
  // Increments before returning, so the first ticket is 1; being atomic, it needs no mutex.
  return ++last;
}

std::uint64_t trust_ticket(u32 doc) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  auto it = registry().signatures.find(doc);
  return it == registry().signatures.end() ? 0 : it->second.ticket;
}

namespace {

// A signature that does not hold has no signer to vouch for.
void apply_trust(SignatureEntry& entry, const std::vector<bridge::PdfSignerTrust>& answers) {
  // The caller holds signatures_mu. Answers pair with signatures by position, so a list of another
  // length is ignored as a whole.
  if (entry.signatures.size() != answers.size()) return;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    PdfSignatureInfo& s = entry.signatures[i];
    s.trust = s.verified ? answers[i] : bridge::PdfSignerTrust::untrustedIssuer;
    s.trusted = s.trust == bridge::PdfSignerTrust::confirmed;
  }
}

}  // namespace

// Visits the whole map, since several documents may share a ticket. True means an entry held the
// ticket, even if the answers were only set aside or did not match its length.
bool settle_signer_trust(std::uint64_t ticket, const std::vector<bridge::PdfSignerTrust>& answers) {
  if (ticket == 0) return false;
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  bool held = false;
  for (auto& [doc, entry] : registry().signatures) {
    if (entry.ticket != ticket) continue;
    held = true;
    if (entry.drawn_pending) {
      entry.trust_waiting = answers;
    } else {
      apply_trust(entry, answers);
    }
  }
  return held;
}

// Must come before settle_signer_trust for the same ticket: answers that arrive earlier are
// applied at once instead of waiting.
void await_drawn_check(std::uint64_t ticket) {
  if (ticket == 0) return;
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  for (auto& [doc, entry] : registry().signatures) {
    if (entry.ticket == ticket) entry.drawn_pending = true;
  }
}

bool drawn_check_wanted(std::uint64_t ticket) {
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  return std::any_of(registry().signatures.begin(), registry().signatures.end(),
                     [ticket](const auto& e) { return e.second.ticket == ticket && e.second.drawn_pending; });
}

void settle_drawn_check(std::uint64_t ticket, const std::vector<bool>& changed_after) {
  if (ticket == 0) return;
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  for (auto& [doc, entry] : registry().signatures) {
    // Requiring drawn_pending makes a repeated verdict for the same entry do nothing.
    if (entry.ticket != ticket || !entry.drawn_pending) continue;
    entry.drawn_pending = false;
    for (std::size_t i = 0; i < changed_after.size() && i < entry.signatures.size(); ++i) {
      if (!changed_after[i]) continue;
      entry.signatures[i].check = bridge::PdfSignatureCheck::changedAfter;
      entry.signatures[i].verified = false;
    }
    // Has to follow the loop that clears verified. With verdict {false, true} and waiting answers
    // {confirmed, confirmed} for two verified signatures, the first ends confirmed and the second
    // untrustedIssuer. The exchange empties the slot; answers that come later are applied directly
    // by settle_signer_trust.
    if (entry.trust_waiting) apply_trust(entry, *std::exchange(entry.trust_waiting, std::nullopt));
  }
}

void forget_document(u32 doc) {
  {
    std::lock_guard<std::mutex> lock(registry().levels_mu);
    registry().levels.erase(doc);
  }
  std::lock_guard<std::mutex> lock(registry().signatures_mu);
  registry().signatures.erase(doc);
}

// Forgetting first matters: raise_lock never lowers, so a reused handle would keep an old higher
// level. An unencrypted file with one signature comes out sealed, removable and not removed.
void register_opened(u32 doc, const LockProbe& probe, List<PdfSignatureInfo> signatures, std::uint64_t ticket) {
  forget_document(doc);
  raise_lock(doc, probe.lock_level);
  register_signatures(doc, std::move(signatures), !probe.encrypted, probe.lock_level == PdfLock::none, ticket);
}

void register_merged(u32 doc, List<PdfSignatureInfo> signatures) {
  forget_document(doc);
  raise_lock(doc, PdfLock::none);
  register_signatures(doc, std::move(signatures), true, true);
}

// Nullopt means the change may go ahead, which includes a handle with no stored level.
std::optional<engine::EngineError> lock_guard(u32 doc, bool strict) {
  const PdfLock level = lock_level(doc);
  if (level == PdfLock::sealed) {
    return engine::EngineError::pdf("dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd");
  }
  if (level == PdfLock::signOnly && strict) {
    return engine::EngineError::pdf("dit document is vergrendeld: je kunt alleen nog een handtekening zetten");
  }
  return std::nullopt;
}

}  // namespace folvane::lock
