// The trust check of a document's signers, made off the engine thread: the
// user's certificate database may be held for a long time by a signing that
// waits for its PIN, and opening a document must not wait for it. The
// answers go into the signature records registered with the ticket once the
// database is free; until then those records say `checking`. A database
// that cannot be read now (locked by another program, on a file system
// that hangs) gives `unavailable`, and it is asked again later while a
// document holds the ticket.
#pragma once

#include <cstdint>
#include <vector>

#include "lock/signature_list.h"

namespace folvane::lock {

void check_signers_later(std::uint64_t ticket, std::vector<SignerCheck> checks);

}  // namespace folvane::lock
