// Reading PDF objects as written in a file's bytes, without parsing the file:
// where one object ends, the entries of an array in order, and the value of
// one key at the top level of a dictionary. Strings are skipped whole, so a
// comment's text that reads like syntax ("<<", "]", "/Annots [") counts for
// nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "incremental/trailer_scan.h"

namespace folvane::comments {

enum class RawKind { dictionary, array, string, name, reference, other };

// One object written in [begin, end).
struct RawObject {
  std::size_t begin = 0, end = 0;
  RawKind kind = RawKind::other;
  incremental::ObjectRef ref;  // for a reference ("N G R")
};

// The object that starts at or after `pos` (white space skipped), ending
// before `limit`; nothing at a closing delimiter, at `limit`, or when the
// object is not closed before it.
std::optional<RawObject> next_object(std::string_view text, std::size_t pos, std::size_t limit);

// The entries of the array whose "[" is at `open`, in order; nothing when
// the array is not closed.
std::optional<std::vector<RawObject>> array_entries(std::string_view text, std::size_t open);

// The value of `key` (e.g. "/NM") among the top-level entries of the
// dictionary whose "<<" is at `open`; nothing when the key is absent or the
// dictionary cannot be read.
std::optional<RawObject> dict_value(std::string_view text, std::size_t open, std::string_view key);

}  // namespace folvane::comments
