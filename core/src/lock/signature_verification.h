// Whether a document's signatures still hold for the file as it is: each
// signature's byte range, the octets it leaves out and its CMS container.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "lock/signature_list.h"

namespace folvane::lock {

// Where the signature's signed octets end when the signature verifies over
// `file`: its byte range is [0 a c d] with c + d within the file, the octets
// it leaves out, [a, c), are exactly its /Contents hex string, and its CMS
// container verifies over the two ranges (sign::signature_verifies_over).
// Nothing when any of that fails.
std::optional<std::size_t> verified_end(std::span<const std::uint8_t> file, const RawSignature& signature);

// One flag per signature: it verifies, and the file holds nothing that no
// verifying signature covers (a signature of an earlier revision holds while
// a verifying signature covers the whole file; octets appended after the last
// signature make every signature fail).
std::vector<bool> signatures_verified(std::span<const std::uint8_t> file, const std::vector<RawSignature>& signatures);

}  // namespace folvane::lock
