/*
 * Reads tokens out of raw PDF text by byte offset, reporting a miss as an empty result. parse_uint
 * and find_name_token give the offset just past their match, so a caller can start the next read
 * from there.
 */
#include "incremental/byte_scan.h"

#include <limits>

namespace folvane::incremental {
namespace {

bool continues_name(char c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::size_t skip_whitespace(std::string_view s, std::size_t pos) {
  while (pos < s.size() && is_pdf_whitespace(s[pos])) ++pos;
  return pos;
}

std::optional<UintToken> parse_uint(std::string_view s, std::size_t start) {
  std::size_t i = skip_whitespace(s, start);
  const std::size_t first = i;
  std::uint64_t value = 0;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  while (i < s.size() && is_ascii_digit(s[i])) {
    const auto digit = static_cast<std::uint64_t>(s[i] - '0');
    // Tested before multiplying, so the value never wraps: 1844674407370955161 can still take a
    // final 5, but not a 6.
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
    ++i;
  }
  if (i == first) return std::nullopt;
  return UintToken{value, i};
}

std::optional<std::size_t> find_bytes(std::string_view s, std::string_view needle) {
  const std::size_t at = s.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

std::optional<std::size_t> find_name_token(std::string_view s, std::string_view key) {
  for (std::size_t at = s.find(key); at != std::string_view::npos; at = s.find(key, at + 1)) {
    const std::size_t after = at + key.size();
    // A longer name is passed over: "/Length" does not match in "/Length1", and the search resumes
    // one byte further on.
    if (after == s.size() || !continues_name(s[after])) return after;
  }
  return std::nullopt;
}

}  // namespace folvane::incremental
