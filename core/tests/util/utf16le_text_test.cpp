// UTF-16LE texts from PDFium.
#include <gtest/gtest.h>

#include <vector>

#include "util/utf16le_text.h"

namespace folvane::util {
namespace {

TEST(Utf16leText, Decodes) {
  const struct {
    std::vector<std::uint8_t> in;
    std::string want;
  } cases[] = {
      {{'O', 0, 'k', 0}, "Ok"},
      {{0xAC, 0x20}, "\xE2\x82\xAC"},                  // U+20AC
      {{0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},  // U+1F600 as a pair
      {{0x00, 0xDE, 'a', 0}, "\xEF\xBF\xBD" "a"},      // lone low surrogate
      {{0x3D, 0xD8}, "\xEF\xBF\xBD"},                  // lone high surrogate at the end
      {{'a', 0, 0, 0}, std::string("a\0", 2)},
      {{'a', 0, 'b'}, "a"},                            // odd last byte ignored
  };
  for (const auto& c : cases) EXPECT_EQ(utf16le_to_utf8(c.in.data(), c.in.size()), c.want);
}

TEST(Utf16leText, PdfiumTextDropsItsTerminator) {
  const std::vector<std::uint8_t> in{'T', 0, 'i', 0, 0, 0};
  EXPECT_EQ(pdfium_text_to_utf8(in.data(), in.size()), "Ti");
  EXPECT_EQ(pdfium_text_to_utf8(nullptr, 0), "");
}

}  // namespace
}  // namespace folvane::util
