/*
 * Converts between UTF-8, code points and UTF-16. next_code_point is the one decoder, and the
 * whole-string functions call it until the index reaches the end; append_utf8 is the one encoder.
 */
#include "util/utf8_codec.h"

#include "folvane/bridge/utf8.h"

namespace folvane::util {

// The caller makes sure that i lies within s, as the loops here do.
char32_t next_code_point(std::string_view s, std::size_t& i) {
  const std::size_t n = bridge::utf8_sequence_length(s, i);
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  char32_t c;
  switch (n) {
    case 1: c = b(0); break;
    // The lead byte gives the high bits and each later byte six more: C3 A9 is (0x03 << 6) | 0x29,
    // or U+00E9.
    case 2: c = (char32_t(b(0) & 0x1F) << 6) | (b(1) & 0x3F); break;
    case 3: c = (char32_t(b(0) & 0x0F) << 12) | (char32_t(b(1) & 0x3F) << 6) | (b(2) & 0x3F); break;
    case 4:
      c = (char32_t(b(0) & 0x07) << 18) | (char32_t(b(1) & 0x3F) << 12) | (char32_t(b(2) & 0x3F) << 6) | (b(3) & 0x3F);
      break;
    default:
      // Moving on by one byte even here is what lets the callers' loops end.
      ++i;
      return 0xFFFD;
  }
  i += n;
  return c;
}

std::u32string to_code_points(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) out.push_back(next_code_point(utf8, i));
  return out;
}

void append_utf8(std::string& out, char32_t c) {
  // Surrogates and values past the last code point have no UTF-8 form, so the output stays
  // well-formed.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // U+2014 becomes E2 80 94.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::vector<char16_t> to_utf16(std::string_view utf8) {
  std::vector<char16_t> out;
  // Enough for any input: a sequence of four bytes makes two units, and shorter ones make one.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = next_code_point(utf8, i);
    if (c >= 0x10000) {
      const char32_t v = c - 0x10000;
      // For U+1F600, v is 0xF600, which gives 0xD83D and 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace folvane::util
