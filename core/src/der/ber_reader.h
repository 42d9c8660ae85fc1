// Bounded reader of BER element structure, for containers that other
// programs write (NSS-based signers among them): what der_read_element
// reads, and also constructed elements of indefinite length (length octet
// 0x80), whose contents run up to the end-of-contents octets 00 00. Nesting
// of indefinite-length elements is bounded by kBerMaxDepth; every view stays
// inside the input. Certificates and everything we write stay strict DER.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "der/der_reader.h"

namespace folvane::der {

// Indefinite-length elements nested deeper than this are refused.
inline constexpr std::size_t kBerMaxDepth = 32;

// The first element of `input`, as der_read_element gives it; for an
// indefinite length, `content` runs to the end-of-contents octets and
// `element` includes them. Nothing when a header is malformed, an
// end-of-contents is missing, or the nesting is too deep.
std::optional<DerElement> ber_read_element(std::span<const std::uint8_t> input);

// Every element of a content, which they must use up exactly; an empty
// content gives an empty list.
std::optional<std::vector<DerElement>> ber_read_children(std::span<const std::uint8_t> content);

}  // namespace folvane::der
