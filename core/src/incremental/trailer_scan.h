// Reading the last cross-reference section of a PDF file: where it starts,
// its trailer dictionary and the values an incremental update carries over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace folvane::incremental {

// An indirect reference as written in the file.
struct ObjectRef {
  std::uint64_t number = 0;
  std::uint64_t generation = 0;
  bool operator==(const ObjectRef&) const = default;
};

// The offset written after the last "startxref".
std::optional<std::uint64_t> find_startxref(std::string_view file);

// The trailer dictionary of the section at `offset`, from its "<<" to its
// ">>" inclusive: after "trailer" for a classic table, the stream
// dictionary for a cross-reference stream.
std::optional<std::string_view> trailer_text(std::string_view file, std::uint64_t offset);

// The number after "/Size".
std::optional<std::uint64_t> trailer_size(std::string_view trailer);

// The indirect reference behind `key` (for example "/Root").
std::optional<ObjectRef> dict_ref(std::string_view text, std::string_view key);

// The reference behind a five-byte key ("/Root", "/Info") as "N G R".
std::optional<std::string> trailer_root_ref(std::string_view trailer, std::string_view key);

// The "/ID" array from "[" to its closing "]", strings inside it skipped; nothing
// when the array cannot be delimited.
std::optional<std::string_view> trailer_id(std::string_view trailer);

}  // namespace folvane::incremental
