// Whether bytes are plain text, in one of the encodings text files come
// in: UTF-8, a single-byte code page (Windows-1252, ISO 8859-1) or UTF-16
// in either byte order. Text holds no control characters other than white
// space (tab, line and page breaks); a picture or other binary data holds
// many.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace folvane::util {

bool reads_as_text(std::span<const std::uint8_t> bytes);

// Text in Windows-1252 (which ISO 8859-1 text reads as too), as UTF-8;
// the five bytes the code page leaves undefined become U+FFFD.
std::string windows1252_to_utf8(std::string_view text);

}  // namespace folvane::util
