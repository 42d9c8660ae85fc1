// Bounded reader of DER element structure: low tag numbers and definite
// lengths of at most four length octets. Results are views into the
// caller's buffer; every length is checked against the input before use.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "der/der_tags.h"

namespace folvane::der {

struct DerElement {
  std::uint8_t tag = 0;                 // as read; callers test it where it matters
  std::span<const std::uint8_t> content;
  std::span<const std::uint8_t> element;  // from the tag octet to the end of the content
  std::span<const std::uint8_t> rest;     // the octets after the element
};

// The first element of `input`; nothing when the header is malformed or the
// element does not fit. Octets after it are left in `rest`.
std::optional<DerElement> der_read_element(std::span<const std::uint8_t> input);

// Every element of a content, which they must use up exactly; an empty
// content gives an empty list.
std::optional<std::vector<DerElement>> der_read_children(std::span<const std::uint8_t> content);

// Every element of a content as `read` reads each, which they must use up
// exactly; an empty content gives an empty list.
using ElementReader = std::optional<DerElement> (*)(std::span<const std::uint8_t>);
std::optional<std::vector<DerElement>> read_children_with(std::span<const std::uint8_t> content, ElementReader read);

// Whether two octet runs are equal octet for octet.
bool same_octets(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

}  // namespace folvane::der
