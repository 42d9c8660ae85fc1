// Process-wide lock levels and signature records of open documents, keyed by
// document handle. Each registry has its own mutex; no operation holds both.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/engine_error.h"
#include "folvane/bridge/records.h"

namespace folvane::lock {

using bridge::List;
using bridge::PdfLock;
using bridge::PdfSignatureInfo;
using bridge::PdfSignatureState;
using bridge::u32;

// What the engine reads from a file for its lock.
struct LockProbe {
  u32 signature_count = 0;
  PdfLock permission_level = PdfLock::none;
  PdfLock lock_level = PdfLock::none;
  bool opened = false;
  bool encrypted = false;
};

// The probe rule over what PDFium reports of a loaded document: the security
// handler revision (negative when unencrypted), the permission word and the
// signature count (negative taken as 0).
LockProbe probe_from(int security_handler_revision, unsigned long permissions, int signature_count);

PdfLock lock_level(u32 doc);
// Keeps the higher of the stored and the given level; creates the entry.
void raise_lock(u32 doc, PdfLock level);
// Sets the level, also downwards (only the signature removal does this).
void set_lock(u32 doc, PdfLock level);

// An empty list removes the entry; otherwise it is replaced as a whole.
// `ticket` ties the list to the check of its signers' trust that follows
// (0: none follows).
void register_signatures(u32 doc, List<PdfSignatureInfo> signatures, bool removable, bool removed,
                         std::uint64_t ticket = 0);
PdfSignatureState signature_state(u32 doc);
// Sets the removed flag of an existing entry; false when there is none.
bool mark_signatures_removed(u32 doc, bool removed);
// Whether the user took the document's signatures off (false without entry).
bool signatures_removed(u32 doc);

// Takes the signatures off under the registry's mutex when the entry exists
// and is removable.
enum class SignatureRemoval { removed, no_signatures, not_removable };
SignatureRemoval take_off_signatures(u32 doc);
// Clears the removed flag when it is set; false when nothing was removed.
bool put_back_signatures(u32 doc);

// A new ticket for the trust check of a list of signatures; never 0.
std::uint64_t new_trust_ticket();
// The ticket the document's signatures were registered with; 0 when none.
std::uint64_t trust_ticket(u32 doc);
// The answers of the trust check with that ticket, one per signature, into
// every entry registered with it (a copy adopted by another document too);
// an entry registered since with another list keeps its own. False when no
// entry holds the ticket any more (its documents are closed).
bool settle_signer_trust(std::uint64_t ticket, const std::vector<bridge::PdfSignerTrust>& answers);

// The pages of the signatures registered with `ticket` are being drawn and
// compared with the revisions they signed (drawn_revision_check.h): the
// answers of their trust check wait for that verdict, and the signatures
// show `checking` until both are in.
void await_drawn_check(std::uint64_t ticket);
// Whether an entry still waits for the drawn check with that ticket (its
// documents may have closed meanwhile).
bool drawn_check_wanted(std::uint64_t ticket);
// That verdict, one per signature: true for one whose revision the file no
// longer draws as signed, which becomes changedAfter, not verified, with no
// signer to vouch for. The trust answers that waited for it apply then.
void settle_drawn_check(std::uint64_t ticket, const std::vector<bool>& changed_after);

// Removes the handle from both registries, one after the other.
void forget_document(u32 doc);

// Registration of a document just loaded from a file or from bytes: both
// entries start afresh, the level is the probe's, the signatures may be
// taken off only when the file was not encrypted, and they count as removed
// when the level is none.
void register_opened(u32 doc, const LockProbe& probe, List<PdfSignatureInfo> signatures, std::uint64_t ticket = 0);
// Registration of a merge result: level none, removable, removed.
void register_merged(u32 doc, List<PdfSignatureInfo> signatures);

// Refuses a change at sealed, and at signOnly when strict.
std::optional<engine::EngineError> lock_guard(u32 doc, bool strict);

}  // namespace folvane::lock
