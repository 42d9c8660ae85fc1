// White space by the Unicode White_Space property, without any locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace folvane::util {

// The non-ASCII White_Space characters; callers test ASCII white space
// (U+0009 to U+000D and U+0020) themselves.
constexpr bool is_unicode_whitespace(char32_t c) {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

constexpr bool is_ascii_whitespace(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

constexpr bool is_whitespace(char32_t c) { return is_ascii_whitespace(c) || is_unicode_whitespace(c); }

// Removes white space (ASCII and Unicode) from both ends of UTF-8 text.
std::string_view trim_whitespace(std::string_view utf8);

}  // namespace folvane::util
