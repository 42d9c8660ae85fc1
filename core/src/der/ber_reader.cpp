/*
 * Reads indefinite-length elements itself and leaves every other header to der_read_element. The
 * size of an indefinite element is found by stepping over its children, recursing where a child is
 * indefinite too, until 00 00 stands where a child would begin.
 */
#include "der/ber_reader.h"

namespace folvane::der {
namespace {

constexpr std::uint8_t kConstructed = 0x20;
constexpr std::uint8_t kIndefinite = 0x80;

bool at_end_of_contents(std::span<const std::uint8_t> s) { return s.size() >= 2 && s[0] == 0 && s[1] == 0; }

std::optional<DerElement> read_element(std::span<const std::uint8_t> input, std::size_t depth) {
  if (input.size() < 2 || input[1] != kIndefinite) return der_read_element(input);
  const std::uint8_t tag = input[0];
  // Depth starts at 0, so 32 nested indefinite levels are read and the 33rd is refused, which
  // bounds the recursion.
  if ((tag & 0x1F) == 0x1F || (tag & kConstructed) == 0 || depth >= kBerMaxDepth) return std::nullopt;
  // Children up to the end-of-contents octets of this level.
  constexpr std::size_t header = 2;
  // For 30 80 02 01 05 00 00, end goes from 2 to 5; content is then the three octets 02 01 05 and
  // element all seven.
  std::size_t end = header;
  while (!at_end_of_contents(input.subspan(end))) {
    const auto child = read_element(input.subspan(end), depth + 1);
    if (!child) return std::nullopt;  // also a missing end-of-contents
    end += child->element.size();
  }
  DerElement e;
  e.tag = tag;
  e.content = input.subspan(header, end - header);
  e.element = input.first(end + 2);
  e.rest = input.subspan(end + 2);
  return e;
}

}  // namespace

std::optional<DerElement> ber_read_element(std::span<const std::uint8_t> input) { return read_element(input, 0); }

std::optional<std::vector<DerElement>> ber_read_children(std::span<const std::uint8_t> content) {
  return read_children_with(content, &ber_read_element);
}

}  // namespace folvane::der
