// Decoding of well-formed UTF-8 into code points, and UTF-16 encoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace folvane::util {

// Decodes one code point at `i` and advances it; an ill-formed byte yields
// U+FFFD and advances by one.
char32_t next_code_point(std::string_view s, std::size_t& i);

std::u32string to_code_points(std::string_view utf8);
std::string to_utf8(std::u32string_view text);
void append_utf8(std::string& out, char32_t c);
std::vector<char16_t> to_utf16(std::string_view utf8);

}  // namespace folvane::util
