// Locating one object's bytes in a PDF file: through the classic
// cross-reference table at the given section, else by searching for its
// header.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace folvane::incremental {

// [begin, end): from the first byte of "N G obj" to the byte after its
// "endobj".
struct ByteRange {
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint64_t size() const { return end - begin; }
  bool operator==(const ByteRange&) const = default;
};

// A cross-reference entry's offset: exactly ten bytes, digits only, with an
// optional leading "+".
std::optional<std::uint64_t> parse_xref_offset(std::string_view ten);

std::optional<ByteRange> find_object(std::string_view file, std::uint64_t section_offset, std::uint64_t number,
                                     std::uint64_t generation);

}  // namespace folvane::incremental
