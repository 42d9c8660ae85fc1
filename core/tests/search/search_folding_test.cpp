// The folding table and the positions folded characters come from.
#include <gtest/gtest.h>

#include "search/search_folding.h"
#include "util/utf8_codec.h"

namespace folvane::search {
namespace {

// Checks the folding of text for search one code point at a time, then runs of white space, then
// the link from folded characters back to the input. The helper keeps only the folded characters;
// the test of the sources reads the whole FoldedText, whose two sequences run in parallel. The
// test of is_word_char stands apart and takes unfolded characters.
std::u32string fold(std::u32string_view s) { return fold_search_text(s).chars; }

TEST(SearchFolding, EveryRowOfTheTable) {
  // The first and last code point of every range, and the lower-case rule.
  const struct {
    char32_t in;
    // A string rather than a character, because one code point can fold to as many as three, as
    // U+FB03 does to "ffi". The rows that are not in the table include direct neighbours of its
    // ranges, such as U+014A after U+0149 and U+2015 after U+2014, so a range that is one too wide
    // fails. U+1E9E gives the small sharp s and not "ss": the result of lower-casing is not folded
    // again.
    std::u32string_view out;
  } cases[] = {
      {0x00C0, U"a"},  {0x00C5, U"a"},  {0x00E0, U"a"},  {0x00E5, U"a"},  {0x0100, U"a"},  {0x0105, U"a"},
      {0x00C6, U"ae"}, {0x00E6, U"ae"}, {0x00C7, U"c"},  {0x00E7, U"c"},  {0x0106, U"c"},  {0x010D, U"c"},
      {0x010E, U"d"},  {0x0111, U"d"},  {0x00C8, U"e"},  {0x00CB, U"e"},  {0x00E8, U"e"},  {0x00EB, U"e"},
      {0x0112, U"e"},  {0x011B, U"e"},  {0x011C, U"g"},  {0x0123, U"g"},  {0x0124, U"h"},  {0x0127, U"h"},
      {0x00CC, U"i"},  {0x00CF, U"i"},  {0x00EC, U"i"},  {0x00EF, U"i"},  {0x0128, U"i"},  {0x0131, U"i"},
      {0x0130, U"i"},  {0x0132, U"ij"}, {0x0133, U"ij"}, {0x0134, U"j"},  {0x0135, U"j"},  {0x0136, U"k"},
      {0x0137, U"k"},  {0x0139, U"l"},  {0x0142, U"l"},  {0x00D1, U"n"},  {0x00F1, U"n"},  {0x0143, U"n"},
      {0x0149, U"n"},  {0x00D2, U"o"},  {0x00D6, U"o"},  {0x00D8, U"o"},  {0x00F2, U"o"},  {0x00F6, U"o"},
      {0x00F8, U"o"},  {0x014C, U"o"},  {0x0151, U"o"},  {0x0152, U"oe"}, {0x0153, U"oe"}, {0x0154, U"r"},
      {0x0159, U"r"},  {0x015A, U"s"},  {0x0161, U"s"},  {0x00DF, U"ss"}, {0x0162, U"t"},  {0x0167, U"t"},
      {0x00D9, U"u"},  {0x00DC, U"u"},  {0x00F9, U"u"},  {0x00FC, U"u"},  {0x0168, U"u"},  {0x0173, U"u"},
      {0x0174, U"w"},  {0x0175, U"w"},  {0x00DD, U"y"},  {0x00FD, U"y"},  {0x00FF, U"y"},  {0x0176, U"y"},
      {0x0178, U"y"},  {0x0179, U"z"},  {0x017E, U"z"},  {0x2010, U"-"},  {0x2011, U"-"},  {0x2014, U"-"},
      {0x2212, U"-"},  {0x2018, U"'"},  {0x2019, U"'"},  {0x201A, U"'"},  {0x2032, U"'"},  {0x201C, U"\""},
      {0x201D, U"\""}, {0x201E, U"\""}, {0x2033, U"\""}, {0xFB00, U"ff"}, {0xFB01, U"fi"}, {0xFB02, U"fl"},
      {0xFB03, U"ffi"}, {0xFB04, U"ffl"},
      // Not in the table: the lower-case mapping, or the character itself.
      {0x00D0, U"\u00F0"}, {0x00DE, U"\u00FE"}, {0x0138, U"\u0138"}, {0x014A, U"\u014B"}, {0x00D7, U"\u00D7"},
      {0x017F, U"\u017F"}, {0x2015, U"\u2015"}, {0x201B, U"\u201B"}, {0x201F, U"\u201F"}, {0xFB05, U"\uFB05"},
      {U'A', U"a"},   {U'Z', U"z"},   {U'a', U"a"},   {U'0', U"0"},   {U'-', U"-"},   {0x0391, U"\u03B1"},
      {0x0410, U"\u0430"}, {0x1E9E, U"\u00DF"}, {0x1F600, U"\U0001F600"},
  };
  for (const auto& c : cases) EXPECT_EQ(fold(std::u32string(1, c.in)), c.out) << std::hex << unsigned(c.in);
}

TEST(SearchFolding, WhiteSpaceRunsBecomeOneSpace) {
  const char32_t spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20,   0x85,   0xA0,   0x1680, 0x2000,
                             0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t s : spaces) {
    // Each character is doubled between two letters, so this checks both that it counts as white
    // space and that a run shrinks to one space.
    EXPECT_EQ(fold(std::u32string{U'a', s, s, U'b'}), U"a b") << std::hex << unsigned(s);
  }
  EXPECT_EQ(fold(U"\u200B"), U"\u200B") << "zero width space is no white space";
  // Folding alone keeps one space at each end; trimming is left to fold_query.
  EXPECT_EQ(fold(U"  a  "), U" a ") << "a space at the start stays";
}

TEST(SearchFolding, SourcesPointAtTheInput) {
  // The sharp s at 0 gives two entries of 0. The space at 1 and the tab at 2 become one space that
  // points at the first of them, so 2 never appears. The ligature at 3 gives three entries of 3,
  // and the X at 4 one.
  const FoldedText f = fold_search_text(U"\u00DF \t\uFB03X");
  EXPECT_EQ(f.chars, U"ss ffix");
  EXPECT_EQ(f.sources, (std::vector<std::size_t>{0, 0, 1, 3, 3, 3, 4}));
}

TEST(WordChars, AlphanumericOrUnderscore) {
  // Digits and numerals beyond ASCII count as word characters: an Arabic-Indic digit, a Roman
  // numeral, a superscript two. Both apostrophes do not, so a whole word may end in front of one.
  const struct {
    char32_t c;
    bool word;
  } cases[] = {
      {U'a', true},   {U'Z', true},   {U'7', true},    {U'_', true},   {0x00E9, true}, {0x0661, true},
      {0x2163, true}, {0x00B2, true}, {0x4E2D, true},  {U'-', false},  {U'.', false}, {U' ', false},
      {U'\'', false}, {0x2019, false}, {0x00A0, false}, {U'$', false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_word_char(c.c), c.word) << std::hex << unsigned(c.c);
}

}  // namespace
}  // namespace folvane::search
