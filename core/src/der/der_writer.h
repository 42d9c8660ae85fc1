// Writers of DER elements (X.690 Distinguished Encoding Rules). Every result
// is one complete element: tag octet, length octets, content. Pure functions
// that cannot fail.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "der/der_tags.h"

namespace folvane::der {

using Bytes = std::vector<std::uint8_t>;
using Octets = std::span<const std::uint8_t>;

// Tag, the shortest definite length form, then the content.
Bytes der_tlv(std::uint8_t tag, Octets content);

// OBJECT IDENTIFIER of a dotted text such as "1.2.840.113549.1.7.1". Only
// the program's own constant identifiers are encoded; they all have at least
// two arcs.
Bytes der_oid(std::string_view dotted);

// INTEGER of an unsigned big-endian magnitude: leading zero octets dropped
// (one kept for zero), a 00 put in front when the top bit is set.
Bytes der_integer(Octets magnitude);

// SEQUENCE of the elements in the given order.
Bytes der_sequence(const std::vector<Bytes>& elements);

// SET OF: the elements sorted by their encodings (a prefix before the longer
// encoding, equal encodings in their given order).
Bytes der_set(std::vector<Bytes> elements);

// Attribute: SEQUENCE { OBJECT IDENTIFIER type, SET OF { value } }.
Bytes der_attribute(std::string_view type, const Bytes& value);

// The two octets 05 00.
Bytes der_null();

}  // namespace folvane::der
