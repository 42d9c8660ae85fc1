// A certificate's id: 64 lower-case hexadecimal digits of the SHA-256 of its
// DER encoding, the same in every store.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace folvane::certstore {

std::string certificate_id(std::span<const std::uint8_t> der);

// Whether a later element of a chain is self-issued: certificate reading
// gives equal subject and issuer texts and the raw issuer and subject Names
// of its to-be-signed part are equal. False when they cannot be read.
bool is_self_issued(std::span<const std::uint8_t> der);

}  // namespace folvane::certstore
