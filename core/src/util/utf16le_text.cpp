/*
 * Decodes UTF-16 bytes of either order. The public functions differ in byte order and in what they
 * collect: each_code_point does the decoding once and passes every code point to a callback that
 * appends it to UTF-8 or to a code point string.
 */
#include "util/utf16le_text.h"

#include <cstdint>

#include "util/utf8_codec.h"

namespace folvane::util {

namespace {

// Calls `emit` with each code point of `length` bytes of UTF-16 (an odd
// last byte ignored), surrogate pairs joined, an unpaired surrogate as
// U+FFFD.
template <typename Emit>
void each_code_point(const void* data, std::size_t length, bool big_endian, Emit emit) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  const std::size_t units = length / 2;
  const std::size_t high = big_endian ? 0 : 1;
  const auto unit = [&](std::size_t k) {
    // Built from single bytes, so the data needs no alignment: 41 00 in little-endian order gives
    // 0x0041.
    return static_cast<char32_t>((p[2 * k + high] << 8) | p[2 * k + (1 - high)]);
  };
  for (std::size_t k = 0; k < units; ++k) {
    const char32_t u = unit(k);
    // The bound keeps a high surrogate in the last unit from reading past the data.
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      const char32_t low = unit(k + 1);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        emit(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++k;
        continue;
      }
    }
    // Only the unpaired half is replaced; the unit after it is decoded on its own in the next
    // round.
    emit(u >= 0xD800 && u <= 0xDFFF ? U'\uFFFD' : u);
  }
}

std::string utf16_to_utf8(const void* data, std::size_t length, bool big_endian) {
  std::string out;
  out.reserve(length / 2);
  each_code_point(data, length, big_endian, [&out](char32_t c) { append_utf8(out, c); });
  return out;
}

}  // namespace

std::string utf16le_to_utf8(const void* data, std::size_t length) { return utf16_to_utf8(data, length, false); }

std::string utf16be_to_utf8(const void* data, std::size_t length) { return utf16_to_utf8(data, length, true); }

std::u32string utf16be_code_points(const void* data, std::size_t length) {
  std::u32string out;
  out.reserve(length / 2);
  each_code_point(data, length, true, [&out](char32_t c) { out.push_back(c); });
  return out;
}

std::string pdfium_text_to_utf8(const void* data, std::size_t length) {
  std::string text = utf16le_to_utf8(data, length);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

}  // namespace folvane::util
