// The scanners that read the last cross-reference section and its trailer.
#include <gtest/gtest.h>

#include <string>

#include "incremental/byte_scan.h"
#include "incremental/dict_scan.h"
#include "incremental/trailer_scan.h"

namespace folvane::incremental {
namespace {

constexpr auto none = std::nullopt;

TEST(FindStartxref, Cases) {
  const struct {
    std::string file;
    std::optional<std::uint64_t> offset;
  } cases[] = {
      {"startxref\n1234\n%%EOF\n", 1234},
      {"startxref\r\n  1234\r\n", 1234},
      {"xx startxref\n10\n%%EOF\n update startxref\n77\n%%EOF\n", 77},  // the last of two
      {"startxref\n%%EOF\n", none},                                        // no number after the last
      {"startxref\n12\n%%EOF startxref\n%%EOF", none},                    // no earlier one is tried
      {"abcstartxref", none},                                             // keyword at the very end
      {"startxre", none},                                                 // shorter than 9 bytes
      {"startxref x%%EOF 99", 99},                                        // any non-digit is skipped
      {"startxref 18446744073709551615", 18446744073709551615ull},
      {"startxref 18446744073709551616", none},                           // overflow
      {"no keyword here at all", none},
  };
  for (const auto& c : cases) EXPECT_EQ(find_startxref(c.file), c.offset) << c.file;
}

TEST(TrailerText, Cases) {
  const std::string classic =
      "%PDF\nxref\n0 1\n0000000000 65535 f\r\ntrailer\n<< /Size 1 /Root 1 0 R >>\nstartxref\n5\n";
  const std::string stream = "%PDF\n9 0 obj\n<< /Type /XRef /Size 10 /Root 1 0 R /W [1 2 1] >>\nstream\n";
  const struct {
    std::string file;
    std::uint64_t offset;
    std::optional<std::string> trailer;
  } cases[] = {
      {classic, 5, "<< /Size 1 /Root 1 0 R >>"},
      {stream, 5, "<< /Type /XRef /Size 10 /Root 1 0 R /W [1 2 1] >>"},
      {"xref\ntrailer <</A <</B 1>> (>>) >> tail", 0, "<</A <</B 1>> (>>) >>"},
      {"xref\n0 1\n<< /Size 1 >>", 0, none},   // a table without "trailer"
      {"xref\n<<", 0, none},                  // a table rest shorter than 7 bytes
      {"<<>>", 0, "<<>>"},
      {"x<<", 1, none},                        // the dictionary is not closed
      {"ab<", 2, none},                        // a rest shorter than 2 bytes
      {"abc", 4, none},                        // an offset beyond the end
      {"xref\ntrailer\n<< /Size 3", 0, none},
  };
  for (const auto& c : cases) {
    const auto got = trailer_text(c.file, c.offset);
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : none, c.trailer) << c.file;
  }
}

TEST(DictEnd, Cases) {
  const struct {
    std::string text;
    std::optional<std::size_t> end;
  } cases[] = {
      {"<< /A 1 >>", 10},
      {"<< /S (a >> b) /H <3E3E> /D << /X 1 >> >> trailing", 41},  // string, hex, nested
      {"<< /S (a \\) >> still) >>", 24},                              // an escaped bracket
      {"<< /S (nested (x) >>) >>", 24},
      {"<< /A 1 >", none},                                            // cut off before ">>"
      {"<< /S (never closed >>", none},
      {"<< /H <3E3E", none},                                         // hex string without ">"
      {">>", none},                                                  // ">>" at depth 0
      {"<< /A > >>", 10},
      {"<< % comment >> >>", 15},                                    // comments are not special
  };
  for (const auto& c : cases) EXPECT_EQ(dict_end(c.text), c.end) << c.text;
}

TEST(NameTokenAndValues, Cases) {
  EXPECT_EQ(find_name_token("/Sizes 3 /Size 4", "/Size"), 14u);
  EXPECT_EQ(find_name_token("/Size_x 3", "/Size"), none);
  EXPECT_EQ(find_name_token("<< /Size", "/Size"), 8u);  // the end of the text counts
  EXPECT_EQ(find_name_token("/Size/Root", "/Size"), 5u);

  const struct {
    std::string trailer;
    std::optional<std::uint64_t> size;
  } sizes[] = {
      {"<< /Sizes 3 /Size 4 >>", 4},
      {"<< /Size", none},
      {"<< /Size x /Size 4 >>", none},  // only the first occurrence is read
      {"<< /Size\r\n 12 >>", 12},
      {"<< /D << /Size 9 >> >>", 9},    // the search is flat
  };
  for (const auto& c : sizes) EXPECT_EQ(trailer_size(c.trailer), c.size) << c.trailer;

  const struct {
    std::string trailer;
    std::optional<std::string> root;
  } roots[] = {
      {"<< /Root 1 0 R >>", "1 0 R"},
      {"<< /Root\n12   3\tR >>", "12 3 R"},
      {"<< /Root 1 0 >>", none},
      {"<< /Root 1 R >>", none},
      {"<< /Roots 1 0 R >>", none},
  };
  for (const auto& c : roots) EXPECT_EQ(trailer_root_ref(c.trailer, "/Root"), c.root) << c.trailer;

  EXPECT_EQ(dict_ref("<< /Info 7 2 R >>", "/Info"), (ObjectRef{7, 2}));
  EXPECT_EQ(dict_ref("<< /Info 7 2 R >>", "/Root"), none);
}

TEST(TrailerId, DelimitsStringsThatHoldBrackets) {
  const struct {
    std::string trailer;
    std::optional<std::string> id;
  } cases[] = {
      {"<< /ID [<AB12> <CD34>] >>", "[<AB12> <CD34>]"},
      {"<< /ID\n[(a]b) (c\\)]d)] /Size 3 >>", "[(a]b) (c\\)]d)]"},  // literal strings holding "]"
      {"<< /ID [(x(y]z)w) <00>] >>", "[(x(y]z)w) <00>]"},          // nested brackets in a string
      {"<< /ID [<</A (]) /H <5D>>> [<5D>]] >>", "[<</A (]) /H <5D>>> [<5D>]]"},  // a dictionary and an array inside
      {"<< /ID [<AB12> <CD34> >>", none},                            // no closing "]"
      {"<< /ID [(open] >>", none},                                   // an unbalanced string
      {"<< /ID <AB> >>", none},                                      // not an array
      {"<< /IDs [<AB>] >>", none},
  };
  for (const auto& c : cases) {
    const auto got = trailer_id(c.trailer);
    EXPECT_EQ(got ? std::optional<std::string>(std::string(*got)) : none, c.id) << c.trailer;
  }
}

TEST(ParseUintAndFindBytes, Cases) {
  const struct {
    std::string text;
    std::size_t start;
    std::optional<std::uint64_t> value;
    std::size_t end;
  } cases[] = {
      {"  42 rest", 0, 42, 4},   {"\t\n\f\r 7", 0, 7, 6}, {"x12", 0, none, 0},     {"12", 2, none, 0},
      {"\v12", 0, none, 0},      {"\0" "12", 0, none, 0}, {"007", 0, 7, 3},        {"18446744073709551616", 0, none, 0},
  };
  for (const auto& c : cases) {
    const auto got = parse_uint(std::string_view(c.text.data(), c.text.size()), c.start);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->value, *c.value) << c.text;
      EXPECT_EQ(got->end, c.end) << c.text;
    }
  }
  EXPECT_EQ(find_bytes("abcabc", "ca"), 2u);
  EXPECT_EQ(find_bytes("abc", "abcd"), none);
}

}  // namespace
}  // namespace folvane::incremental
