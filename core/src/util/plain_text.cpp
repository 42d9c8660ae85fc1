/*
 * Judges whether bytes can be read as plain text, and converts Windows-1252 to UTF-8.
 * reads_as_text tries UTF-8, a single-byte reading and UTF-16 in both byte orders; one that fits
 * is enough, and the answer does not say which. Control characters other than white space and the
 * end-of-file mark rule a reading out. The single-byte check and the converter share one table for
 * 0x80 to 0x9F.
 */
#include "util/plain_text.h"

#include <array>

#include "util/utf8_codec.h"

namespace folvane::util {
namespace {

// The code points of Windows-1252's bytes 0x80 to 0x9F; 0 where undefined.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Tab, line feed, vertical tab, form feed, carriage return, and the
// end-of-file mark old editors leave.
bool white_or_end(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x1A; }

bool is_text_character(char32_t c) {
  if (c < 0x20) return white_or_end(c);
  return c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0xFFFE && c != 0xFFFF;
}

bool utf8_text(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    const char32_t c = next_code_point(s, i);
    // U+FFFD here means a failed decode unless the text itself spells it out as EF BF BD.
    if (c == 0xFFFD && s.substr(at, 3) != "\xEF\xBF\xBD") return false;
    if (!is_text_character(c)) return false;
  }
  return true;
}

bool single_byte_text(std::string_view s) {
  for (unsigned char b : s) {
    if (b < 0x20 ? !white_or_end(b) : b == 0x7F) return false;
    // 0x80 has an entry, U+20AC, and passes; 0x81 has 0 and is refused.
    if (b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] == 0) return false;
  }
  return true;
}

bool utf16_text(std::span<const std::uint8_t> b, bool big_endian) {
  if (b.size() % 2 != 0) return false;
  const auto unit = [&](std::size_t i) -> char32_t {
    return big_endian ? (b[i] << 8) | b[i + 1] : (b[i + 1] << 8) | b[i];
  };
  for (std::size_t i = 0; i < b.size(); i += 2) {
    char32_t c = unit(i);
    // A low surrogate is valid only after a high one, and those are consumed as a pair below.
    if (c >= 0xDC00 && c < 0xE000) return false;
    if (c >= 0xD800 && c < 0xDC00) {
      // A high surrogate in the last unit has no partner; the test also keeps unit(i + 2) inside
      // the bytes.
      if (i + 4 > b.size()) return false;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low >= 0xE000) return false;
      // With the loop's own step this moves 4 bytes, past the whole pair.
      i += 2;
      continue;
    }
    if (!is_text_character(c)) return false;
  }
  return true;
}

}  // namespace

bool reads_as_text(std::span<const std::uint8_t> bytes) {
  const std::string_view s(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Empty input counts as text: utf8_text finds nothing to refuse.
  return utf8_text(s) || single_byte_text(s) || utf16_text(bytes, false) || utf16_text(bytes, true);
}

std::string windows1252_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (unsigned char b : text) {
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (b < 0xA0) {
      // An undefined byte such as 0x81 becomes U+FFFD, so no byte is dropped.
      append_utf8(out, kHighControls[b - 0x80] ? kHighControls[b - 0x80] : char32_t{0xFFFD});
    } else {
      // From 0xA0 up the byte is its own code point: 0xE9 is U+00E9.
      append_utf8(out, b);
    }
  }
  return out;
}

}  // namespace folvane::util
