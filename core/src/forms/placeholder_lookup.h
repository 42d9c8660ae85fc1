// Finding the placeholder annotations of a batch in the saved bytes: each by
// its name as the literal string "(name)", so that "…-1" is not taken for a
// part of "…-10"; and where its dictionary stands: as an object of its own,
// or written inside another object (PDFium writes the annotations it adds
// directly into the page's /Annots array).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// Whether a header found at `start` really begins that object (the file's
// cross-reference table says so), not text inside another object that only
// looks like one.
using HeaderCheck = std::function<bool(const ObjectId&, std::size_t start)>;

// The object whose header stands nearest before `pos`: the last " obj"
// lying wholly before it, preceded (across white space) by the generation
// and, before that, the object number, and accepted by `check` when one is
// given. Nothing when there is no such header.
std::optional<ObjectId> object_before(std::string_view file, std::size_t pos, const HeaderCheck& check = {});

// The object that holds a placeholder, and the placeholder's dictionary in
// it.
struct PlaceholderSite {
  ObjectId object;
  // The object's body: from just after "obj" to just before "endobj".
  std::size_t body_begin = 0, body_end = 0;
  // The placeholder's own dictionary, "<<" to ">>", as file offsets.
  std::size_t dict_begin = 0, dict_end = 0;
  // Whether that dictionary is the whole object (it can be rewritten in
  // place) rather than written inside another one (the object holding it
  // must then refer to it instead).
  bool whole_object = false;
};

// The site of the placeholder whose name starts at `pos`: the object whose
// header stands nearest before it, and the innermost dictionary around the
// name inside that object. Nothing when there is no such object or
// dictionary, or the object is a stream.
std::optional<PlaceholderSite> placeholder_site(std::string_view file, std::size_t pos,
                                                const HeaderCheck& check = {});

}  // namespace folvane::forms
