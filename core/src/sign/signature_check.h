// Reading a just-written signature back with OpenSSL's CMS reader, so that a
// wrong key, value or container is never reported as a signed file.
#pragma once

#include <cstdint>
#include <span>

#include "folvane/bridge/types.h"

namespace folvane::sign {

// Whether the container's one signer verifies over its signed attributes
// with the key of `signer_certificate` (DER), and its messageDigest equals
// the SHA-256 of the file's two byte ranges [0, a) and [b, end), hashed here.
bool signature_verifies(std::span<const std::uint8_t> container, std::span<const std::uint8_t> signer_certificate,
                        std::span<const std::uint8_t> file, std::uint64_t a, std::uint64_t b);

}  // namespace folvane::sign
