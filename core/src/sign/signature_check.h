// Reading a just-written signature back with OpenSSL's CMS reader, so that a
// wrong key, value or container is never reported as a signed file.
#pragma once

#include <cstdint>
#include <span>

#include "crypto/sha256.h"

namespace folvane::sign {

// Whether the container's one signer verifies over its signed attributes
// with the key of `signer_certificate` (DER), and its messageDigest equals
// `file_digest`, the SHA-256 of the file's two signed byte ranges. Those
// ranges do not change once prepared (the container goes between them), so
// their digest is taken once, at preparation.
bool signature_verifies(std::span<const std::uint8_t> container, std::span<const std::uint8_t> signer_certificate,
                        const crypto::Sha256Digest& file_digest);

}  // namespace folvane::sign
