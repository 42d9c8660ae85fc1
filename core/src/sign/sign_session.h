// Signing sessions: what a preparation keeps until its signature value
// arrives. One process-wide map keyed by session id, behind one mutex held
// only to insert or remove a single entry.
#pragma once

#include <cstdint>
#include <optional>

#include "crypto/sha256.h"
#include "folvane/bridge/types.h"
#include "sign/prepared_file.h"

namespace folvane::sign {

struct SignSession {
  PreparedFile prepared;                 // the whole prepared file
  bridge::Bytes signed_attributes;       // the SET OF handed to the signer
  bridge::List<bridge::Bytes> chain;     // DER certificates, signer first
  std::uint64_t contents_start = 0;      // first reserved hexadecimal digit
  std::uint64_t contents_length = 0;     // number of reserved digits
  bool is_ec = false;
  crypto::Sha256Digest document_digest{};  // SHA-256 of the two byte ranges
};

// The next session id: 1 for the first successful preparation of the process.
std::uint32_t take_session_id();

// Stores a session under its id, freeing one it replaces.
void store_sign_session(std::uint32_t id, SignSession session);

// Removes and answers the session of an id; nothing when there is none.
std::optional<SignSession> take_sign_session(std::uint32_t id);

}  // namespace folvane::sign
