// The words of a page and the text between two points.
#include <gtest/gtest.h>

#include "search/page_words.h"
#include "search/text_selection.h"
#include "search_fixtures.h"

namespace folvane::search {
namespace {

using test::char_box;
using test::chars_of;
using test::kA4;

// Cuts laid-out page characters into words and selects text between two points, comparing text and
// rectangles with values worked out from the fixture's 5 point characters and 20 point line steps.
// Words come from page_words_from. Selections go through select_range, which takes its two ends as
// fractions of the page or as nothing at all; centre_of supplies such fractions for a character
// index. The choice of the nearest character is also tested alone, there with points in page
// units.
std::vector<std::string> words_of(const PageChars& chars) {
  std::vector<std::string> out;
  for (const auto& w : page_words_from(chars, kA4)) out.push_back(w.match);
  return out;
}

TEST(PageWords, CutAtWhiteSpaceOnly) {
  // Punctuation stays attached to its word. A soft hyphen neither splits a word nor shows in its
  // text, and a stretch of nothing but soft hyphens gives no word.
  const struct {
    std::u32string_view text;
    std::vector<std::string> words;
  } cases[] = {
      {U"two words", {"two", "words"}},
      {U"line\nbreak", {"line", "break"}},
      {U"infor\u00ADmation", {"information"}},
      {U"(punctuation), stays.", {"(punctuation),", "stays."}},
      {U"  many   spaces\u00A0\u2003here ", {"many", "spaces", "here"}},
      {U"\u00AD \u00AD", {}},
      {U"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(words_of(chars_of(c.text)), c.words);
}

TEST(PageWords, RectanglesAndEmptyContext) {
  const auto words = page_words_from(chars_of(U"infor\u00ADmation next"), kA4);
  ASSERT_EQ(words.size(), 2u);
  ASSERT_EQ(words[0].rects.size(), 1u);
  // Eleven letters and the soft hyphen make 12 characters of 5 points, so 60. The space after them
  // is the 13th, which puts the next word at 72 + 65.
  EXPECT_NEAR(words[0].rects[0].w, 60.0f / 595, 1e-6) << "the soft hyphen's box is part of the word";
  EXPECT_TRUE(words[0].before.empty());
  EXPECT_TRUE(words[0].after.empty());
  EXPECT_FLOAT_EQ(words[1].rects[0].x, (72.0f + 65) / 595);
}

TEST(PageWords, WordWithoutBoxesHasNoRectangles) {
  // A word whose characters have no boxes is still reported with its text, so a caller must not
  // take a first rectangle for granted.
  PageChars chars;
  for (char32_t c : U"ab") append_char(chars, c, true, std::nullopt, kA4);
  const auto words = page_words_from(chars, kA4);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].match, "ab");
  EXPECT_TRUE(words[0].rects.empty());
}

// The page point at the centre of character `i` of `chars_of(text)`, in fractions.
PointF centre_of(const PageChars& chars, std::size_t i) {
  // The index must be that of a character with a box. The two generated characters of a line break
  // have none, yet they count in the index.
  const BoxF& b = *chars.boxes[i];
  return {kA4.fraction_x((b.left + b.right) / 2), kA4.fraction_y((b.bottom + b.top) / 2)};
}

TEST(TextSelection, OverTwoLines) {
  const PageChars chars = chars_of(U"first line\nsecond line");
  // "first line" takes indices 0 to 9 and the generated "\r\n" 10 and 11, so "second" runs from 12
  // to 17.
  const PointF from = centre_of(chars, 6), to = centre_of(chars, 17);  // "l" of line, "d" of second
  // The ends are given in both orders, as a drag can run backwards; the result must be the same.
  for (const auto& [a, b] : {std::pair{from, to}, std::pair{to, from}}) {
    const auto s = select_range(chars, kA4, a, b);
    EXPECT_EQ(s.text, "line\nsecond");
    ASSERT_EQ(s.rects.size(), 2u);
    // Six characters of 5 points precede "line", hence 72 + 30. "second" is six characters wide,
    // hence 30 on the next line.
    EXPECT_FLOAT_EQ(s.rects[0].x, (72.0f + 30) / 595);
    EXPECT_NEAR(s.rects[1].w, 30.0f / 595, 1e-6);
  }
}

TEST(TextSelection, NearestCharacter) {
  // Line tops at 800 and 780, characters 5 wide from x = 72.
  const struct {
    const char* what;
    std::u32string_view text;
    PointF point;  // displayed points
    std::size_t nearest;
  } cases[] = {
      {"inside", U"abc\ndef", {78, 795}, 1},
      {"far left of the first line", U"abc\ndef", {-1000, 795}, 0},
      {"far outside the page", U"abc\ndef", {5000, 5000}, 2},
      {"beside a line rather than the line below", U"abc\ndef", {100, 792}, 2},
      {"nearer below", U"abc\ndef", {73, 784}, 5},
      {"equal distance keeps the lower index", U"abc\ndef", {77, 775}, 5},
      // b: 28 across + 4 × 1 down = 32; k right below: 4 × 9 = 36.
      {"vertical distance weighs four times", U"ab\ndefghijk", {110, 789}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(nearest_char(chars_of(c.text), c.point), c.nearest) << c.what;
  EXPECT_FALSE(nearest_char(PageChars{}, {0, 0}));
}

TEST(TextSelection, SelectAll) {
  PageChars chars;
  append_char(chars, ' ', true, std::nullopt, kA4);  // before the first box
  for (char32_t c : std::u32string_view(U"ab")) {
    // The size is already 1 here because of the leading space, so the letters start at x = 77 and
    // 82.
    append_char(chars, c, false, char_box(72 + 5 * static_cast<float>(chars.size()), 800), kA4);
  }
  append_char(chars, '\r', true, std::nullopt, kA4);
  append_char(chars, '\n', true, std::nullopt, kA4);
  append_char(chars, 0xAD, false, char_box(90, 780), kA4);
  append_char(chars, 'c', false, char_box(95, 780), kA4);
  append_char(chars, ' ', true, std::nullopt, kA4);  // after the last box
  const auto all = select_range(chars, kA4, std::nullopt, std::nullopt);
  // The spaces without boxes at either end are left out, "\r\n" reads as a single "\n", and the
  // soft hyphen adds no text.
  EXPECT_EQ(all.text, "ab\nc");
  EXPECT_EQ(all.rects.size(), 2u);
}

TEST(TextSelection, EmptyPage) {
  for (const PageChars& chars : {PageChars{}, chars_of(U"")}) {
    const auto s = select_range(chars, kA4, PointF{0.5f, 0.5f}, PointF{0.6f, 0.6f});
    EXPECT_TRUE(s.text.empty());
    EXPECT_TRUE(s.rects.empty());
  }
  // Characters alone are not enough: with no box on the page even selecting everything gives
  // nothing.
  PageChars boxless;
  append_char(boxless, 'a', true, std::nullopt, kA4);
  EXPECT_TRUE(select_range(boxless, kA4, std::nullopt, std::nullopt).text.empty());
}

TEST(TextSelection, OneCharacter) {
  const PageChars chars = chars_of(U"xyz");
  // Both ends belong to the selection, so the same point twice still selects one character.
  const auto s = select_range(chars, kA4, centre_of(chars, 1), centre_of(chars, 1));
  EXPECT_EQ(s.text, "y");
  ASSERT_EQ(s.rects.size(), 1u);
}

}  // namespace
}  // namespace folvane::search
