// White space and UTF-16 helpers.
#include <gtest/gtest.h>

#include <vector>

#include "text/unicode_text.h"

namespace folvane::text {
namespace {

TEST(UnicodeText, TrimRemovesUnicodeWhiteSpaceOnly) {
  const struct {
    std::string in, want;
  } cases[] = {
      {"  Offerte \t\n", "Offerte"},
      {"\xC2\xA0" "a b\xE3\x80\x80", "a b"},          // U+00A0, U+3000
      {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},       // U+200B is not white space
      {"\xE2\x80\x80\xE2\x80\x8A", ""},               // U+2000, U+200A
      {"\x0B" "x\x0B", "x"},
      {" \xC3\x28 ", "\xC3\x28"},                      // not UTF-8: ASCII white space only
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.in), c.want) << c.in;
}

TEST(UnicodeText, Utf16LittleEndianDecodes) {
  const struct {
    std::vector<std::uint8_t> in;
    std::string want;
  } cases[] = {
      {{'O', 0, 'k', 0}, "Ok"},
      {{0xAC, 0x20}, "\xE2\x82\xAC"},                             // U+20AC
      {{0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},             // U+1F600 as a pair
      {{0x00, 0xDE, 'a', 0}, "\xEF\xBF\xBD" "a"},                 // lone low surrogate
      {{0x3D, 0xD8}, "\xEF\xBF\xBD"},                             // lone high surrogate at the end
      {{'a', 0, 0, 0}, std::string("a\0", 2)},
      {{'a', 0, 'b'}, "a"},                                       // odd last byte ignored
  };
  for (const auto& c : cases) EXPECT_EQ(utf16le_to_utf8(c.in.data(), c.in.size()), c.want);
}

}  // namespace
}  // namespace folvane::text
