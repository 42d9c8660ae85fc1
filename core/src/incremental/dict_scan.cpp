#include "incremental/dict_scan.h"

namespace folvane::incremental {

std::optional<std::size_t> literal_string_end(std::string_view s, std::size_t open) {
  std::size_t depth = 0;
  for (std::size_t i = open; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\') {
      ++i;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) return i + 1;
    }
  }
  return std::nullopt;
}

namespace {

enum class StringSkip { not_a_string, skipped, unterminated };

// When s[i] opens a string, a literal "(" or a hexadecimal "<" that is not
// the start of "<<", moves `i` past its end.
StringSkip skip_string(std::string_view s, std::size_t& i) {
  if (s[i] == '(') {
    const auto end = literal_string_end(s, i);
    if (!end) return StringSkip::unterminated;
    i = *end;
    return StringSkip::skipped;
  }
  if (s[i] == '<' && (i + 1 >= s.size() || s[i + 1] != '<')) {
    const std::size_t close = s.find('>', i + 1);
    if (close == std::string_view::npos) return StringSkip::unterminated;
    i = close + 1;
    return StringSkip::skipped;
  }
  return StringSkip::not_a_string;
}

// Scans from the opening delimiter at s[0] to the one that balances it,
// skipping strings and stepping over the "<<" of a dictionary inside.
std::optional<std::size_t> balanced_end(std::string_view s, std::string_view open, std::string_view close) {
  std::size_t depth = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    const StringSkip skip = skip_string(s, i);
    if (skip == StringSkip::unterminated) return std::nullopt;
    if (skip == StringSkip::skipped) continue;
    const std::string_view rest = s.substr(i);
    if (rest.starts_with(open)) {
      ++depth;
      i += open.size();
    } else if (rest.starts_with(close)) {
      if (depth == 0) return std::nullopt;
      if (--depth == 0) return i + close.size();
      i += close.size();
    } else {
      i += rest.starts_with("<<") ? 2 : 1;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> dict_end(std::string_view s) { return balanced_end(s, "<<", ">>"); }

std::optional<std::size_t> array_end(std::string_view s) { return balanced_end(s, "[", "]"); }

}  // namespace folvane::incremental
