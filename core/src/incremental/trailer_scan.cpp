/*
 * Follows the end of a PDF back to its last cross-reference section: find_startxref gives the
 * offset, trailer_text cuts out the dictionary there, and the other functions read single values
 * from such a dictionary. Each returns nothing when what it looks for is absent or malformed.
 * trailer_text and trailer_id return views into the caller's bytes, which must outlive them.
 */
#include "incremental/trailer_scan.h"

#include "incremental/byte_scan.h"
#include "incremental/dict_scan.h"

namespace folvane::incremental {

std::optional<std::uint64_t> find_startxref(std::string_view file) {
  constexpr std::string_view kKeyword = "startxref";
  if (file.size() < kKeyword.size()) return std::nullopt;
  // An incremental update appends its own startxref, so the last one counts; if no number follows
  // it, earlier ones are not tried.
  const std::size_t at = file.rfind(kKeyword);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + kKeyword.size();
  if (i == file.size()) return std::nullopt;
  while (i < file.size() && !is_ascii_digit(file[i])) ++i;
  if (i == file.size()) return std::nullopt;
  const auto number = parse_uint(file, i);
  if (!number) return std::nullopt;
  return number->value;
}

std::optional<std::string_view> trailer_text(std::string_view file, std::uint64_t offset) {
  if (offset > file.size()) return std::nullopt;
  const std::string_view rest = file.substr(static_cast<std::size_t>(offset));
  std::size_t open = std::string_view::npos;
  if (rest.size() >= 4 && rest.starts_with("xref")) {
    if (rest.size() < 7) return std::nullopt;
    const std::size_t keyword = rest.find("trailer");
    if (keyword == std::string_view::npos) return std::nullopt;
    open = rest.find("<<", keyword + 7);
  } else {
    // A cross-reference stream is an ordinary object, so the first "<<" after its "N G obj" header
    // opens its dictionary.
    if (rest.size() < 2) return std::nullopt;
    open = rest.find("<<");
  }
  if (open == std::string_view::npos) return std::nullopt;
  const auto end = dict_end(rest.substr(open));
  if (!end) return std::nullopt;
  return rest.substr(open, *end);
}

std::optional<std::uint64_t> trailer_size(std::string_view trailer) {
  const auto after = find_name_token(trailer, "/Size");
  if (!after) return std::nullopt;
  const auto number = parse_uint(trailer, *after);
  if (!number) return std::nullopt;
  return number->value;
}

// Takes two numbers and an R: "/Root 12 0 R" gives {12, 0}, while "/Length 42 /Filter" stops at
// the missing second number, which lets a caller tell a plain value from a reference.
std::optional<ObjectRef> dict_ref(std::string_view text, std::string_view key) {
  const auto after = find_name_token(text, key);
  if (!after) return std::nullopt;
  const auto number = parse_uint(text, *after);
  if (!number) return std::nullopt;
  const auto generation = parse_uint(text, number->end);
  if (!generation) return std::nullopt;
  const std::size_t r = skip_whitespace(text, generation->end);
  if (r >= text.size() || text[r] != 'R') return std::nullopt;
  return ObjectRef{number->value, generation->value};
}

std::optional<std::string> trailer_root_ref(std::string_view trailer, std::string_view key) {
  const auto ref = dict_ref(trailer, key);
  if (!ref) return std::nullopt;
  return std::to_string(ref->number) + " " + std::to_string(ref->generation) + " R";
}

std::optional<std::string_view> trailer_id(std::string_view trailer) {
  const auto after = find_name_token(trailer, "/ID");
  if (!after) return std::nullopt;
  const std::size_t open = skip_whitespace(trailer, *after);
  // An array held in another object shows a number here instead of "[", and gives nothing.
  if (open >= trailer.size() || trailer[open] != '[') return std::nullopt;
  const auto end = array_end(trailer.substr(open));
  if (!end) return std::nullopt;
  return trailer.substr(open, *end);
}

}  // namespace folvane::incremental
