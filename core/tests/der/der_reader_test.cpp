// The bounded DER reader: what it accepts, what it refuses, and that every
// view stays inside the input.
#include <gtest/gtest.h>

#include "der/der_reader.h"
#include "fixtures/hex.h"

namespace folvane::der {
namespace {

using test::hex;
using Bytes = std::vector<std::uint8_t>;

// Copies a view so that it can be compared with the expected octets.
Bytes of(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

TEST(DerReader, RefusedHeaders) {
  const struct {
    const char* what;
    const char* input;
  } cases[] = {
      {"empty", ""},
      {"one octet", "30"},
      {"high tag number form", "1F 01 00"},
      {"indefinite length", "30 80 02 01 05 00 00"},
      {"five length octets", "30 85 00 00 00 00 01 00"},
      {"length octets cut off", "30 82 01"},
      {"content shorter than announced", "30 05 01 02"},
      {"four-octet length far past the end", "04 84 FF FF FF FF 00"},
  };
  // Each input breaks one rule. The five length octets of 30 85 00 00 00 00 01 00 spell a length
  // of 1 and one octet does follow, so it is their number that is refused. 30 80 is refused here
  // although the BER reader takes it.
  for (const auto& c : cases) EXPECT_FALSE(der_read_element(hex(c.input)).has_value()) << c.what;
}

TEST(DerReader, AcceptedElements) {
  const struct {
    const char* what;
    const char* input;
    std::uint8_t tag;
    const char* content;
    std::size_t element_length;
    const char* rest;
  } cases[] = {
      {"long form length", "30 81 03 01 02 03", 0x30, "01 02 03", 6, ""},
      {"non-minimal length", "30 82 00 03 01 02 03", 0x30, "01 02 03", 7, ""},
      {"empty content", "05 00", 0x05, "", 2, ""},
      {"octets after the element", "02 01 05 FF FF", 0x02, "05", 3, "FF FF"},
      {"tag not checked", "A3 01 00", 0xA3, "00", 3, ""},
  };
  // The reader is looser than DER itself: 30 82 00 03 is taken for a length of 3, giving 1 + 3 + 3
  // = 7 octets. A caller that needs the shortest form has to check for it.
  for (const auto& c : cases) {
    const Bytes input = hex(c.input);
    const auto e = der_read_element(input);
    ASSERT_TRUE(e.has_value()) << c.what;
    EXPECT_EQ(e->tag, c.tag) << c.what;
    EXPECT_EQ(of(e->content), hex(c.content)) << c.what;
    EXPECT_EQ(e->element.size(), c.element_length) << c.what;
    // The element is a view that starts at the input's first octet, not a copy.
    EXPECT_EQ(e->element.data(), input.data()) << c.what;
    EXPECT_EQ(of(e->rest), hex(c.rest)) << c.what;
  }
}

TEST(DerReader, Children) {
  const struct {
    const char* what;
    const char* content;
    std::optional<std::size_t> count;
  } cases[] = {
      {"empty content", "", 0},
      {"two integers", "02 01 05 02 01 06", 2},
      {"one octet left over", "02 01 05 02", std::nullopt},
      {"a child running past the end", "02 01 05 30 03 01", std::nullopt},
      {"nested content is not read", "30 03 FF FF FF", 1},
  };
  // All or nothing: in 02 01 05 02 the first child is sound, but the stray octet behind it leaves
  // no list at all. Only one level is read, so 30 03 FF FF FF counts as one child whatever it
  // holds.
  for (const auto& c : cases) {
    // The views in the result outlive the octets made by hex(), so only their number is used.
    const auto children = der_read_children(hex(c.content));
    ASSERT_EQ(children.has_value(), c.count.has_value()) << c.what;
    if (children) EXPECT_EQ(children->size(), *c.count) << c.what;
  }
}

}  // namespace
}  // namespace folvane::der
