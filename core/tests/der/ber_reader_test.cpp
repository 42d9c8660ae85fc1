// The BER reader used for signature containers: indefinite lengths read to
// their end-of-contents octets, everything else as the DER reader reads it,
// and every view inside the input.
#include <gtest/gtest.h>

#include <string>

#include "der/ber_reader.h"
#include "fixtures/hex.h"

namespace folvane::der {
namespace {

using test::hex;
using Bytes = std::vector<std::uint8_t>;

// Copies a view into a vector, since a span has no == of its own for EXPECT_EQ to use.
Bytes of(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

// `depth` constructed elements of indefinite length around one INTEGER.
Bytes nested_indefinite(std::size_t depth) {
  // Each level adds two octets in front and two behind. A depth of 2 gives 30 80 30 80 02 01 05 00
  // 00 00 00, and a depth of 0 the bare INTEGER.
  Bytes out;
  for (std::size_t i = 0; i < depth; ++i) out.insert(out.end(), {0x30, 0x80});
  out.insert(out.end(), {0x02, 0x01, 0x05});
  for (std::size_t i = 0; i < depth; ++i) out.insert(out.end(), {0x00, 0x00});
  return out;
}

TEST(BerReader, AcceptedElements) {
  const struct {
    const char* what;
    const char* input;
    std::uint8_t tag;
    const char* content;
    std::size_t element_length;
    const char* rest;
  } cases[] = {
      {"definite length as DER", "30 03 02 01 05 FF", 0x30, "02 01 05", 5, "FF"},
      {"indefinite length", "30 80 02 01 05 00 00", 0x30, "02 01 05", 7, ""},
      {"indefinite, empty", "30 80 00 00 00 00", 0x30, "", 4, "00 00"},
      {"indefinite inside indefinite", "A0 80 30 80 02 01 05 00 00 00 00 04 01 07", 0xA0, "30 80 02 01 05 00 00", 11,
       "04 01 07"},
      {"definite inside indefinite, 00 00 inside it is content", "31 80 04 02 00 00 00 00", 0x31, "04 02 00 00", 8,
       ""},
      {"zero fill after the container", "30 80 05 00 00 00 00 00 00 00", 0x30, "05 00", 6, "00 00 00 00"},
  };
  // The element length counts the header and the end-of-contents octets, while the content leaves
  // both out: 30 80 02 01 05 00 00 is 2 + 3 + 2 = 7 octets with a content of three. In 31 80 04 02
  // 00 00 00 00 the inner length of 2 claims the first pair of zeros, so only the second pair ends
  // the container.
  for (const auto& c : cases) {
    const Bytes input = hex(c.input);
    const auto e = ber_read_element(input);
    ASSERT_TRUE(e.has_value()) << c.what;
    EXPECT_EQ(e->tag, c.tag) << c.what;
    EXPECT_EQ(of(e->content), hex(c.content)) << c.what;
    EXPECT_EQ(e->element.size(), c.element_length) << c.what;
    // The same address, not just equal octets: the element is a view of the input, so the input
    // has to stay alive in a named variable while e is read.
    EXPECT_EQ(e->element.data(), input.data()) << c.what;
    EXPECT_EQ(of(e->rest), hex(c.rest)) << c.what;
  }
}

TEST(BerReader, RefusedElements) {
  const struct {
    const char* what;
    Bytes input;
  } cases[] = {
      {"empty", {}},
      {"no end-of-contents", hex("30 80 02 01 05")},
      {"end-of-contents cut in half", hex("30 80 02 01 05 00")},
      {"inner end-of-contents only", hex("30 80 30 80 02 01 05 00 00")},
      {"primitive with indefinite length", hex("04 80 01 02 00 00")},
      {"high tag number with indefinite length", hex("3F 80 00 00")},
      {"child running past the end", hex("30 80 04 05 01 02 00 00")},
      {"child with a malformed header", hex("30 80 30 85 00 00 00 00 01 00 00")},
      {"nested too deep", nested_indefinite(kBerMaxDepth + 1)},
  };
  // An indefinite length is taken only on a constructed element, so 04 80 fails although its 00 00
  // is there.
  for (const auto& c : cases) EXPECT_FALSE(ber_read_element(c.input).has_value()) << c.what;
  // Together with the last case above this fixes the limit from both sides: kBerMaxDepth levels
  // are read, one more is refused.
  EXPECT_TRUE(ber_read_element(nested_indefinite(kBerMaxDepth)).has_value()) << "the deepest nesting allowed";
}

TEST(BerReader, Children) {
  const struct {
    const char* what;
    const char* content;
    std::optional<std::size_t> count;
  } cases[] = {
      {"empty content", "", 0},
      {"definite and indefinite", "02 01 05 30 80 02 01 06 00 00 A0 80 00 00", 3},
      {"an end-of-contents of no element is an empty element", "02 01 05 00 00", 2},
      {"indefinite child without its end", "02 01 05 30 80 02 01 06", std::nullopt},
  };
  for (const auto& c : cases) {
    // The octets from hex() are gone after this statement, so only the number of children may be
    // looked at below, not their views.
    const auto children = ber_read_children(hex(c.content));
    // Stops the case when only one side has a value; past this point children being set means that
    // the count is set too.
    ASSERT_EQ(children.has_value(), c.count.has_value()) << c.what;
    if (children) EXPECT_EQ(children->size(), *c.count) << c.what;
  }
}

// Every cut and every single altered octet of a nested container is read
// within the input (the sanitizer build checks the reads).
TEST(BerReader, DamagedInputStaysInBounds) {
  // One element of 32 octets with nothing after it. The last eight zeros close the inner A0, the
  // 30, the outer A0 and the outermost 30, so a cut at any place takes at least half of the final
  // end-of-contents away and has to fail.
  const Bytes whole = hex("30 80 06 01 01 A0 80 30 80 31 80 30 03 02 01 05 00 00 A0 80 04 02 AB CD 00 00 00 00 00 00 00 00");
  ASSERT_TRUE(ber_read_element(whole).has_value());
  for (std::size_t n = 0; n < whole.size(); ++n) {
    // The cut is a vector of its own, because a shortened view of the whole would let a read past
    // the cut land in valid memory, unseen by the sanitizer.
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(ber_read_element(cut).has_value()) << "cut at " << n;
  }
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // As a length octet 00 means empty, 80 indefinite, 84 four length octets to follow and FF far
    // more than are there. The altered input may be read or refused; only the bounds of what is
    // read count.
    for (std::uint8_t v : {0x00, 0x80, 0x84, 0xFF}) {
      Bytes damaged = whole;
      damaged[i] = v;
      if (const auto e = ber_read_element(damaged)) {
        EXPECT_LE(e->element.size(), damaged.size());
        // Element and rest have to cover the input without a gap or an overlap.
        EXPECT_EQ(e->element.size() + e->rest.size(), damaged.size());
        if (auto children = ber_read_children(e->content)) {
          // The results are dropped: reading one level further down only gives the sanitizer more
          // reads to watch.
          for (const DerElement& child : *children) (void)ber_read_children(child.content);
        }
      }
    }
  }
}

}  // namespace
}  // namespace folvane::der
