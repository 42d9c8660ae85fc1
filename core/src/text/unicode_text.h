// Small Unicode helpers shared by the core: white space, trimming, and the
// UTF-16LE texts PDFium hands out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace folvane::text {

// The non-ASCII characters of the Unicode White_Space property: U+0085,
// U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
// Callers test the ASCII white space (U+0009 to U+000D, U+0020) themselves.
bool is_unicode_whitespace(char32_t c);

// The whole White_Space property, ASCII included.
bool is_white_space(char32_t c);

// Well-formed UTF-8 with White_Space removed at both ends. Text that is not
// well-formed UTF-8 is trimmed of ASCII white space only.
std::string_view trim_white_space(std::string_view utf8);

// Decodes `length` bytes of UTF-16LE (an odd last byte is ignored); an
// unpaired surrogate becomes U+FFFD. NUL units are kept.
std::string utf16le_to_utf8(const void* data, std::size_t length);

}  // namespace folvane::text
