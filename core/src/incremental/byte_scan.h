// Small searches over the raw bytes of a PDF file. The bytes are viewed as
// text (std::string_view) without copying; positions are byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "folvane/bridge/types.h"

namespace folvane::incremental {

inline std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// TAB, LF, FF, CR and SPACE; NUL and VT are not white space here.
constexpr bool is_pdf_whitespace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The first position at or after `pos` that is not white space.
std::size_t skip_whitespace(std::string_view s, std::size_t pos);

struct UintToken {
  std::uint64_t value = 0;
  std::size_t end = 0;  // just after the last digit
};

// Optional white space, then a run of digits read as an unsigned 64-bit
// number; no digits or an overflow give nothing.
std::optional<UintToken> parse_uint(std::string_view s, std::size_t start);

// The first occurrence of a non-empty needle.
std::optional<std::size_t> find_bytes(std::string_view s, std::string_view needle);

// The position just after the first occurrence of `key` that is not followed
// by an ASCII letter, digit or "_" (the end of the text also counts).
std::optional<std::size_t> find_name_token(std::string_view s, std::string_view key);

}  // namespace folvane::incremental
