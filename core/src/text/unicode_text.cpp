/*
 * Classifies white space, trims UTF-8 views and converts UTF-16LE to UTF-8. Trimming decodes with
 * decode_at, which checks neither length nor form, so the validity test has to come first.
 * Conversion goes the other way, through append_utf8.
 */
#include "text/unicode_text.h"

#include "folvane/bridge/utf8.h"

namespace folvane::text {
namespace {

bool is_ascii_white_space(char32_t c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20; }

// Picks one to four bytes by range; U+20AC, for example, becomes E2 82 AC. Surrogates are not
// filtered here, so the caller replaces them first.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes the well-formed sequence of length n at s[i].
char32_t decode_at(std::string_view s, std::size_t i, std::size_t n) {
  // The cast through an unsigned byte stops a negative char from sign-extending into the upper
  // bits.
  const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<std::uint8_t>(s[i + k])); };
  switch (n) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3: return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default: return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

}  // namespace

bool is_unicode_whitespace(char32_t c) {
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_white_space(char32_t c) { return is_ascii_white_space(c) || is_unicode_whitespace(c); }

std::string_view trim_white_space(std::string_view s) {
  // Malformed text has no dependable sequence lengths, so only single ASCII bytes are taken off.
  if (!bridge::is_valid_utf8(s)) {
    while (!s.empty() && is_ascii_white_space(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && is_ascii_white_space(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
  }
  std::size_t begin = 0;
  while (begin < s.size()) {
    const std::size_t n = bridge::utf8_sequence_length(s, begin);
    if (!is_white_space(decode_at(s, begin, n))) break;
    begin += n;
  }
  std::size_t end = begin;  // one past the last character that is not white space
  // Scans forward because lengths are read from lead bytes. Inner white space is kept, since a
  // later visible character moves end past it.
  for (std::size_t i = begin; i < s.size();) {
    const std::size_t n = bridge::utf8_sequence_length(s, i);
    if (!is_white_space(decode_at(s, i, n))) end = i + n;
    i += n;
  }
  return s.substr(begin, end - begin);
}

std::string utf16le_to_utf8(const void* data, std::size_t length) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  const std::size_t units = length / 2;
  const auto unit = [&](std::size_t k) { return static_cast<char32_t>(p[2 * k] | (p[2 * k + 1] << 8)); };
  std::string out;
  out.reserve(units);
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t low = unit(k + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the extra ++k
        // skips the low half.
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

}  // namespace folvane::text
