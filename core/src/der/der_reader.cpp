/*
 * Splits octets into tag, content and remainder without copying, so each result is valid only as
 * long as the caller's buffer. One element is read at a time, and a list is read by feeding each
 * element's rest back in.
 */
#include "der/der_reader.h"

#include <algorithm>

namespace folvane::der {

std::optional<DerElement> der_read_element(std::span<const std::uint8_t> input) {
  if (input.size() < 2) return std::nullopt;
  const std::uint8_t tag = input[0];
  if ((tag & 0x1F) == 0x1F) return std::nullopt;  // high tag number form

  std::uint64_t length = input[1];
  std::size_t header = 2;
  // For 82 01 2C, n is 2, length becomes 0x012C = 300 and header 4. Longer forms than needed, such
  // as 81 05, are read too; is_canonical_signature finds those by encoding again.
  if (length >= 0x80) {
    const std::size_t n = length & 0x7F;
    if (n < 1 || n > 4) return std::nullopt;  // also the indefinite form 0x80
    if (input.size() < 2 + n) return std::nullopt;
    length = 0;
    for (std::size_t i = 0; i < n; ++i) length = (length << 8) | input[2 + i];
    header = 2 + n;
  }
  // At most 4 + 2^32 - 1: no overflow in 64 bits.
  if (header + length > input.size()) return std::nullopt;

  const auto total = static_cast<std::size_t>(header + length);
  DerElement e;
  e.tag = tag;
  e.content = input.subspan(header, static_cast<std::size_t>(length));
  e.element = input.first(total);
  e.rest = input.subspan(total);
  return e;
}

std::optional<std::vector<DerElement>> der_read_children(std::span<const std::uint8_t> content) {
  return read_children_with(content, &der_read_element);
}

// Shared by the DER and BER readers, which differ only in the function passed. Both consume at
// least two octets per element, so the loop ends; one unreadable element discards the whole list.
std::optional<std::vector<DerElement>> read_children_with(std::span<const std::uint8_t> content, ElementReader read) {
  std::vector<DerElement> children;
  while (!content.empty()) {
    auto e = read(content);
    if (!e) return std::nullopt;
    content = e->rest;
    children.push_back(*e);
  }
  return children;
}

bool same_octets(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::ranges::equal(a, b);
}

}  // namespace folvane::der
