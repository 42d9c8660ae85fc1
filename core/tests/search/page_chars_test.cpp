// Page characters, their line rectangles and display strings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "search/page_chars.h"
#include "search_fixtures.h"

namespace folvane::search {
namespace {

using test::char_box;
using test::chars_of;
using test::kA4;

// A stored 0 marks a character without text: the soft hyphen (AD), 02 and 0 itself. Surrogate
// halves and values above 10FFFF are no characters and become a space, while 10FFFF, the last
// valid code, and 01 are kept.
TEST(PageChars, CodesAsStored) {
  const struct {
    std::uint32_t reported;
    char32_t stored;
  } cases[] = {
      {'a', U'a'},     {0xAD, 0},        {0x02, 0},       {0, 0},          {0xD800, U' '},
      {0xDFFF, U' '},  {0x110000, U' '}, {0xFFFFFFFF, U' '}, {0x10FFFF, 0x10FFFF}, {0x01, 0x01},
  };
  for (const auto& c : cases) {
    PageChars chars;
    append_char(chars, c.reported, false, char_box(0, 10), kA4);
    EXPECT_EQ(chars.codes[0], c.stored) << std::hex << c.reported;
  }
}

// The joined code takes the first slot and the second becomes 0, so the list keeps its length and
// indices still match the characters. D835 DC00 gives 10000 + (35 << 10) + 0 = 1D400, all
// hexadecimal. Joining has to come before append_char(), which turns a half into a space.
TEST(PageChars, SurrogateHalvesJoinOnlyInOrderAndSideBySide) {
  const struct {
    std::vector<std::uint32_t> reported, joined;
  } cases[] = {
      {{'x', 0xD835, 0xDC00, 'y'}, {'x', 0x1D400, 0, 'y'}},
      {{0xDBFF, 0xDFFF}, {0x10FFFF, 0}},
      {{0xD835, 0xD835, 0xDC00}, {0xD835, 0x1D400, 0}},
      {{0xDC00, 0xD835}, {0xDC00, 0xD835}},
      {{0xD835, ' ', 0xDC00}, {0xD835, ' ', 0xDC00}},
      {{0xD835}, {0xD835}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> codes = c.reported;
    join_surrogate_pairs(codes);
    EXPECT_EQ(codes, c.joined) << c.reported.size();
  }
}

// Boxes stay parallel to the characters: a generated character, or one without a box, still gets
// an entry, but an absent one.
TEST(PageChars, BoxesNormalisedAndAbsentWhenGenerated) {
  PageChars chars;
  // The order is left, bottom, right, top, so here left exceeds right and bottom exceeds top.
  append_char(chars, 'a', false, BoxF{20, 30, 10, 5}, kA4);  // corners swapped
  append_char(chars, ' ', true, BoxF{0, 0, 5, 10}, kA4);
  append_char(chars, 'b', false, std::nullopt, kA4);
  ASSERT_TRUE(chars.boxes[0]);
  EXPECT_EQ(chars.boxes[0]->left, 10);
  EXPECT_EQ(chars.boxes[0]->bottom, 5);
  EXPECT_EQ(chars.boxes[0]->right, 20);
  EXPECT_EQ(chars.boxes[0]->top, 30);
  EXPECT_FALSE(chars.boxes[1]);
  EXPECT_FALSE(chars.boxes[2]);
}

std::vector<bridge::PdfNormRect> rects_of(const PageChars& chars) { return char_rects(chars.boxes, kA4); }

// The expected sizes follow from the fixture's layout: characters 5 wide from x = 72, with the
// first line's top at 800. "first" is 5 × 5 = 25 wide and "second" 6 × 5 = 30, divided by the page
// width of 595. The y is measured from the top of the page, hence 1 - 800/842.
TEST(CharRects, OneRectanglePerLine) {
  EXPECT_EQ(rects_of(chars_of(U"two words")).size(), 1u);
  const auto two_lines = rects_of(chars_of(U"first\nsecond"));
  ASSERT_EQ(two_lines.size(), 2u);
  EXPECT_FLOAT_EQ(two_lines[0].x, 72.0f / 595);
  EXPECT_NEAR(two_lines[0].w, 25.0f / 595, 1e-6);
  EXPECT_FLOAT_EQ(two_lines[0].y, 1 - 800.0f / 842);
  EXPECT_NEAR(two_lines[0].h, 10.0f / 842, 1e-6);
  EXPECT_NEAR(two_lines[1].w, 30.0f / 595, 1e-6);
}

TEST(CharRects, MergeRules) {
  using Boxes = std::vector<std::optional<BoxF>>;
  // Comparisons with NaN are false, so such a box neither joins the rectangle before it nor lets
  // the next box join.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A box joins the last rectangle when its vertical centre lies strictly inside it and it does
  // not step back too far. With height 10, a step from 100 to 90 is still joined, but one to 89.9
  // is not. Above a bottom edge of 10, a box from 0 to 20 has its centre at 10 and starts anew;
  // one up to 20.2 has it at 10.1 and joins.
  const struct {
    const char* what;
    Boxes boxes;
    std::size_t rects;
  } cases[] = {
      {"a gap of any width to the right", {BoxF{0, 0, 5, 10}, BoxF{400, 0, 405, 10}}, 1},
      {"up to its own height to the left", {BoxF{100, 0, 105, 10}, BoxF{90, 0, 95, 10}}, 1},
      {"more than its own height to the left", {BoxF{100, 0, 105, 10}, BoxF{89.9f, 0, 94.9f, 10}}, 2},
      {"right to left, far apart", {BoxF{100, 0, 105, 10}, BoxF{80, 0, 85, 10}, BoxF{60, 0, 65, 10}}, 3},
      {"centre on the bottom edge", {BoxF{0, 10, 5, 20}, BoxF{5, 0, 10, 20}}, 2},
      {"centre just inside", {BoxF{0, 10, 5, 20}, BoxF{5, 0, 10, 20.2f}}, 1},
      {"empty boxes are skipped", {BoxF{0, 0, 5, 10}, BoxF{50, 500, 50, 500}, BoxF{10, 0, 15, 10}}, 1},
      {"a box of width only counts", {BoxF{50, 500, 55, 500}}, 1},
      {"absent boxes are skipped", {std::nullopt, BoxF{0, 0, 5, 10}, std::nullopt, BoxF{10, 0, 15, 10}}, 1},
      {"a box that is not a number starts anew", {BoxF{0, 0, 5, 10}, BoxF{nan, 0, 5, 10}, BoxF{10, 0, 15, 10}}, 3},
      {"only the last rectangle is compared", {BoxF{0, 0, 5, 10}, BoxF{0, 100, 5, 110}, BoxF{10, 0, 15, 10}}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(char_rects(c.boxes, kA4).size(), c.rects) << c.what;
}

// The three boxes span x from 95 to 210 and y from -2 to 12. On a frame 1000 wide and 200 high
// that starts at y = -100, this gives x = 0.095, w = 115/1000, h = 14/200, and a top edge (12 +
// 100)/200 = 112/200 up, so y = 1 - 112/200.
TEST(CharRects, UnionOfTheJoinedBoxes) {
  const std::vector<std::optional<BoxF>> boxes = {BoxF{100, 0, 105, 10}, BoxF{95, -2, 99, 12}, BoxF{200, 1, 210, 9}};
  const auto rects = char_rects(boxes, DisplayFrame({0, -100, 1000, 200}, 0));
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_FLOAT_EQ(rects[0].x, 0.095f);
  EXPECT_NEAR(rects[0].w, 0.115f, 1e-6);
  EXPECT_FLOAT_EQ(rects[0].y, 1 - 112.0f / 200);
  EXPECT_NEAR(rects[0].h, 14.0f / 200, 1e-6);
}

TEST(DisplayText, WhiteSpaceAndControlsAsOneSpace) {
  using namespace std::literals;
  // A run of white space and controls becomes one space, also at either end, where it is not
  // trimmed. The views carry their length, so the zeros in "a\0\0b" are part of the input and
  // count as controls. The ligature U+FB03 stays one character.
  const struct {
    std::u32string_view codes;
    const char* text;
  } cases[] = {
      {U"a\u00A0\u00A0b\n"sv, "a b "},
      {U"  lead"sv, " lead"},
      {U"a\r\nb"sv, "a b"},
      {U"a\0\0b"sv, "a b"},
      {U"x\x7F\x9Fy\u3000z"sv, "x y z"},
      {U"caf\u00E9 \uFB03"sv, "caf\xC3\xA9 \xEF\xAC\x83"},
      {U""sv, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(display_text(c.codes), c.text);
}

// The two numbers are a start and an end that is itself left out: 1 to 3 covers the 0 and "b". An
// end past the list is cut to its size, and an end before the start gives nothing. Zeros are
// dropped here, whereas display_text() turns them into a space.
TEST(VisibleCodes, WithoutEmptyCharacters) {
  const std::vector<char32_t> codes = {U'a', 0, U'b', U'c', 0};
  EXPECT_EQ(visible_codes(codes, 0, 5), U"abc");
  EXPECT_EQ(visible_codes(codes, 1, 3), U"b");
  EXPECT_EQ(visible_codes(codes, 3, 99), U"c");
  EXPECT_EQ(visible_codes(codes, 4, 2), U"");
}

}  // namespace
}  // namespace folvane::search
