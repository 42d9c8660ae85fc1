/*
 * Brings text and queries into one form in which variants of a letter, dash or quote compare
 * equal. Both go through fold_search_text, which asks fold_one for the replacement of each code
 * point and stores the input index beside each character it emits. A query needs no way back to
 * its input, so fold_query keeps the characters alone. The two word predicates work on single code
 * points and share no state with the folding.
 */
#include "search/search_folding.h"

#include <algorithm>
#include <iterator>

#include "search/page_chars.h"
#include "util/unicode_props.h"
#include "util/unicode_whitespace.h"
#include "util/utf8_codec.h"

namespace folvane::search {

namespace {

struct FoldRange {
  char32_t first, last;
  std::u32string_view folded;
};

// Sorted by first code point, ranges inclusive and disjoint.
constexpr FoldRange kFoldTable[] = {
    {0x00C0, 0x00C5, U"a"},   {0x00C6, 0x00C6, U"ae"},  {0x00C7, 0x00C7, U"c"},   {0x00C8, 0x00CB, U"e"},
    {0x00CC, 0x00CF, U"i"},   {0x00D1, 0x00D1, U"n"},   {0x00D2, 0x00D6, U"o"},   {0x00D8, 0x00D8, U"o"},
    {0x00D9, 0x00DC, U"u"},   {0x00DD, 0x00DD, U"y"},   {0x00DF, 0x00DF, U"ss"},  {0x00E0, 0x00E5, U"a"},
    {0x00E6, 0x00E6, U"ae"},  {0x00E7, 0x00E7, U"c"},   {0x00E8, 0x00EB, U"e"},   {0x00EC, 0x00EF, U"i"},
    {0x00F1, 0x00F1, U"n"},   {0x00F2, 0x00F6, U"o"},   {0x00F8, 0x00F8, U"o"},   {0x00F9, 0x00FC, U"u"},
    {0x00FD, 0x00FD, U"y"},   {0x00FF, 0x00FF, U"y"},   {0x0100, 0x0105, U"a"},   {0x0106, 0x010D, U"c"},
    {0x010E, 0x0111, U"d"},   {0x0112, 0x011B, U"e"},   {0x011C, 0x0123, U"g"},   {0x0124, 0x0127, U"h"},
    {0x0128, 0x0131, U"i"},   {0x0132, 0x0133, U"ij"},  {0x0134, 0x0135, U"j"},   {0x0136, 0x0137, U"k"},
    {0x0139, 0x0142, U"l"},   {0x0143, 0x0149, U"n"},   {0x014C, 0x0151, U"o"},   {0x0152, 0x0153, U"oe"},
    {0x0154, 0x0159, U"r"},   {0x015A, 0x0161, U"s"},   {0x0162, 0x0167, U"t"},   {0x0168, 0x0173, U"u"},
    {0x0174, 0x0175, U"w"},   {0x0176, 0x0178, U"y"},   {0x0179, 0x017E, U"z"},   {0x2010, 0x2014, U"-"},
    {0x2018, 0x201A, U"'"},   {0x201C, 0x201E, U"\""},  {0x2032, 0x2032, U"'"},   {0x2033, 0x2033, U"\""},
    {0x2212, 0x2212, U"-"},   {0xFB00, 0xFB00, U"ff"},  {0xFB01, 0xFB01, U"fi"},  {0xFB02, 0xFB02, U"fl"},
    {0xFB03, 0xFB03, U"ffi"}, {0xFB04, 0xFB04, U"ffl"},
};

// The folded form of one code point: a table entry, a space, or the simple
// lower-case mapping.
std::u32string_view fold_one(char32_t c, char32_t& scratch) {
  if (is_white_space(c)) return U" ";
  const auto* end = std::end(kFoldTable);
  // Finds the first range that starts after `c`, so only the range before it can hold `c`. U+00D7
  // stops at the entry for U+00D8; the one before ends at U+00D6, so it has no entry and goes on
  // to the lower-case mapping. This needs the table to stay sorted and disjoint.
  const auto* it = std::upper_bound(std::begin(kFoldTable), end, c,
                                    [](char32_t v, const FoldRange& r) { return v < r.first; });
  if (it != std::begin(kFoldTable) && c <= (it - 1)->last) return (it - 1)->folded;
  // The result views the caller's `scratch`, so it must be used up before the next call overwrites
  // it.
  scratch = c < 0x80 ? (c >= U'A' && c <= U'Z' ? c + 32 : c) : util::simple_lower(c);
  return {&scratch, 1};
}

}  // namespace

FoldedText fold_search_text(std::u32string_view codes) {
  FoldedText out;
  out.chars.reserve(codes.size());
  out.sources.reserve(codes.size());
  char32_t scratch = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    for (char32_t f : fold_one(codes[i], scratch)) {
      // A run of white space keeps the index of its first character: "a", space, tab, "b" gives "a
      // b" with sources 0, 1, 3. A leading or trailing run still leaves one space.
      if (f == U' ' && !out.chars.empty() && out.chars.back() == U' ') continue;
      out.chars.push_back(f);
      // One push per folded character keeps both vectors the same length; the three letters of
      // U+FB03 all get the same index.
      out.sources.push_back(i);
    }
  }
  return out;
}

std::u32string fold_query(std::string_view query) {
  // Trimming comes first, since folding would leave a space at either end that the text would then
  // have to match.
  return fold_search_text(util::to_code_points(util::trim_whitespace(query))).chars;
}

bool is_word_char(char32_t c) { return c == U'_' || util::is_alphanumeric(c); }

bool joins_word(char32_t a, char32_t b) {
  return is_word_char(a) && is_word_char(b) && !util::is_unspaced_script(a) && !util::is_unspaced_script(b);
}

}  // namespace folvane::search
