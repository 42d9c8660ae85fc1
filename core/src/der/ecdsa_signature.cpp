#include "der/ecdsa_signature.h"

#include <algorithm>

#include "der/der_reader.h"

namespace folvane::der {
namespace {

bool is_zero(Octets integer) {
  return std::all_of(integer.begin(), integer.end(), [](std::uint8_t b) { return b == 0; });
}

// The number of octets of a non-negative INTEGER's value, without the 00 that
// keeps it positive.
std::size_t magnitude_length(Octets integer) {
  return (integer.size() > 1 && integer[0] == 0) ? integer.size() - 1 : integer.size();
}

bool is_canonical_signature(Octets value, std::size_t curve_bytes) {
  const auto seq = der_read_element(value);
  if (!seq || seq->tag != kTagSequence || !seq->rest.empty()) return false;
  const auto parts = der_read_children(seq->content);
  if (!parts || parts->size() != 2) return false;
  for (const DerElement& part : *parts) {
    if (part.tag != kTagInteger || part.content.empty() || is_zero(part.content)) return false;
    if (curve_bytes != 0 && magnitude_length(part.content) > curve_bytes) return false;
  }
  // Re-encoding the two values catches negative integers, redundant leading
  // octets and non-minimal lengths at once: the canonical form is unique.
  const Bytes canonical = der_sequence({der_integer((*parts)[0].content), der_integer((*parts)[1].content)});
  return same_octets(canonical, value);
}

}  // namespace

std::optional<Bytes> ecdsa_signature_der(Octets value, std::size_t curve_bytes) {
  if (curve_bytes != 0 && value.size() == 2 * curve_bytes) {
    const Octets r = value.first(curve_bytes);
    const Octets s = value.subspan(curve_bytes);
    if (is_zero(r) || is_zero(s)) return std::nullopt;
    return der_sequence({der_integer(r), der_integer(s)});
  }
  if (!is_canonical_signature(value, curve_bytes)) return std::nullopt;
  return Bytes(value.begin(), value.end());
}

}  // namespace folvane::der
