// Finding the placeholder annotations of a batch in the saved bytes: each by
// its name as the literal string "(name)", so that "…-1" is not taken for a
// part of "…-10"; and the object that holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::forms {

// For each name, the position of its first byte at the first occurrence of
// "(" name ")" in the file, or nothing. One pass over the file for all names.
std::vector<std::optional<std::size_t>> locate_names(std::string_view file, const std::vector<std::string>& names);

struct ObjectId {
  std::uint64_t number = 0;
  std::uint64_t generation = 0;
  bool operator==(const ObjectId&) const = default;
};

// The object whose header stands nearest before `pos`: the last " obj"
// lying wholly before it, preceded (across white space) by the generation
// and, before that, the object number. Nothing when there is no such
// header or a number is missing or too large.
std::optional<ObjectId> object_before(std::string_view file, std::size_t pos);

}  // namespace folvane::forms
