// Reading a just-written signature back with OpenSSL's CMS reader, so that a
// wrong key, value or container is never reported as a signed file.
#pragma once

#include <cstdint>
#include <span>

#include "folvane/bridge/types.h"

namespace folvane::sign {

// Whether the container's one signer verifies over its signed attributes
// with the key of `signer_certificate` (DER), and its messageDigest equals
// `document_digest`: the SHA-256 the preparation took of the file's two byte
// ranges, which finishing leaves as they were (it writes only between them).
bool signature_verifies(std::span<const std::uint8_t> container, std::span<const std::uint8_t> signer_certificate,
                        std::span<const std::uint8_t> document_digest);

}  // namespace folvane::sign
