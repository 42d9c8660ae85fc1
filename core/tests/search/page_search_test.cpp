// Folded search: what a query finds, the hit's text, context and rectangles.
#include <gtest/gtest.h>

#include "search/page_search.h"
#include "search/search_folding.h"
#include "search_fixtures.h"
#include "util/utf8_codec.h"

namespace folvane::search {
namespace {

using test::chars_of;
using test::kA4;

// Lays a short text out as page characters, folds a query, and compares what search_chars reports
// with hand-written results. Both helpers use the same A4 frame; matches() reduces the hits of
// search() to their text for the table of queries, while the tests after it read the rectangles
// and the context of single hits. Pages with long context call search_chars directly, because they
// are built at run time. The last test checks fold_query alone, the step that the other tests rely
// on to trim and fold what the user typed.
std::vector<bridge::PdfSearchHit> search(std::u32string_view page, const char* query, bool whole_words = false) {
  return search_chars(chars_of(page), kA4, fold_query(query), whole_words);
}

// The hits stay in the order reported, so comparing with a list checks their number and order as
// well as their text.
std::vector<std::string> matches(std::u32string_view page, const char* query, bool whole_words = false) {
  std::vector<std::string> out;
  for (const auto& hit : search(page, query, whole_words)) out.push_back(hit.match);
  return out;
}

TEST(FoldedSearch, WhatAQueryFinds) {
  using M = std::vector<std::string>;
  // The expected text is the page's own spelling, not the folded one: "strasse" reports the word
  // with its sharp s. White space is the exception, since a run of it comes out as one space. Hits
  // do not overlap: "aa" in "aaaa" takes characters 0-1 and 2-3, while "aaa" leaves a single
  // letter over and so is found once. Literals are split, as in "\x9F" "e", because a hex escape
  // would otherwise swallow the following letter.
  const struct {
    std::u32string_view page;
    const char* query;
    bool whole_words;
    M found;
  } cases[] = {
      {U"CAF\u00C9 caf\u00E9 Caf\u00E9", "  Cafe  ", false, {"CAF\xC3\x89", "caf\xC3\xA9", "Caf\xC3\xA9"}},
      {U"Stra\u00DFe", "strasse", false, {"Stra\xC3\x9F" "e"}},
      {U"M\u00FCller", "muller", false, {"M\xC3\xBCller"}},
      {U"M\u00FCller", "mueller", false, {}},
      {U"\u00E6 \u00C6", "ae", false, {"\xC3\xA6", "\xC3\x86"}},
      {U"o\uFB03ce", "ffi", false, {"\xEF\xAC\x83"}},
      {U"o\uFB03ce", "office", false, {"o\xEF\xAC\x83" "ce"}},
      {U"e\u2011mail e\u2013mail", "e-mail", false, {"e\xE2\x80\x91mail", "e\xE2\x80\x93mail"}},
      {U"it\u2019s", "it's", false, {"it\xE2\x80\x99s"}},
      {U"\u201Cquoted\u201D", "\"quoted\"", false, {"\xE2\x80\x9Cquoted\xE2\x80\x9D"}},
      {U"foo   bar", "foo bar", false, {"foo bar"}},
      {U"foo\nbar", "foo bar", false, {"foo bar"}},
      {U"foo\u00A0\u2003bar", "FOO   BAR", false, {"foo bar"}},
      {U"aaaa", "aa", false, {"aa", "aa"}},
      {U"aaaa", "aaa", false, {"aaa"}},
      {U"the cat.", "cat", true, {"cat"}},
      {U"concatenate", "cat", true, {}},
      {U"concatenate", "cat", false, {"cat"}},
      {U"cat.x", "cat.", true, {"cat."}},
      {U"my_id", "_id", true, {}},
      {U"my_id", "_id", false, {"_id"}},
      {U"x1 1x 1", "1", true, {"1"}},
      // Scripts that write words without spaces: a whole word starts and ends
      // at any of their characters, beside other letters of theirs or not.
      {U"\u3053\u308C\u306F\u79D8\u5BC6\u306E\u66F8\u985E\u3067\u3059", "\u79D8\u5BC6", true, {"\xE7\xA7\x98\xE5\xAF\x86"}},
      {U"\u6A5F\u5BC6\u3068\u79D8\u5BC6", "\u5BC6", true, {"\xE5\xAF\x86", "\xE5\xAF\x86"}},
      {U"\u30C7\u30FC\u30BF\u30D9\u30FC\u30B9", "\u30C7\u30FC\u30BF", true, {"\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF"}},
      {U"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22\u0E07\u0E48\u0E32\u0E22", "\u0E44\u0E17\u0E22", true, {"\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"}},
      {U"PDF\u5F62\u5F0F\u306EPDFs", "pdf", true, {"PDF"}},
      {U"ABC\u79D8\u5BC6", "c\u79D8", true, {}},
      // Korean spaces its words: inside one, no whole word starts.
      {U"\uBE44\uBC00\uBC88\uD638 \uBE44\uBC00", "\uBE44\uBC00", true, {"\xEB\xB9\x84\xEB\xB0\x80"}},
      // Full-width Latin letters and digits keep the word rule.
      {U"\uFF30\uFF24\uFF26 \uFF11\uFF12\uFF13", "\uFF30\uFF24", true, {}},
      {U"\uFF11\uFF12\uFF13", "\uFF11\uFF12", true, {}},
      {U"\u0391\u03B2\u03B3 \u03B1\u03B2\u0393", "\u03B1\u03B2\u03B3", false, {"\xCE\x91\xCE\xB2\xCE\xB3", "\xCE\xB1\xCE\xB2\xCE\x93"}},
      {U"infor\u00ADmation", "information", false, {"information"}},
      {U"nothing here", "absent", false, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matches(c.page, c.query, c.whole_words), c.found)
        << util::to_utf8(c.page) << " / " << c.query << (c.whole_words ? " (whole words)" : "");
  }
}

TEST(FoldedSearch, HitAcrossALineBreakHasTwoRectangles) {
  const auto hits = search(U"say foo\nbar now", "foo bar");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].rects.size(), 2u);
  // The space next to the match is kept on either side, so before + match + after reads as running
  // text.
  EXPECT_EQ(hits[0].before, "say ");
  EXPECT_EQ(hits[0].after, " now");
}

TEST(FoldedSearch, LigatureCarriesTheWholeMatch) {
  const auto hits = search(U"o\uFB03ce", "ffi");
  ASSERT_EQ(hits.size(), 1u);
  ASSERT_EQ(hits[0].rects.size(), 1u);
  // All three folded letters come from one page character, so the rectangle is that character's
  // full width of 5 points, as a fraction of the 595 point page.
  EXPECT_NEAR(hits[0].rects[0].w, 5.0f / 595, 1e-6);
  EXPECT_EQ(hits[0].before, "o");
  EXPECT_EQ(hits[0].after, "ce");
}

TEST(FoldedSearch, ContextWindows) {
  // The hit "%" at page index `at`; the page is words of three letters.
  const std::u32string word_run = U"abc def ghi jkl mno pqr stu vwx yz0 123 456 789 ";
  // The context holds at most 36 characters a side. With 37 before, the window starts at index 1
  // with "bc def"; the broken word is dropped up to its space and an ellipsis takes its place.
  // With 37 after, the window ends in "yz0", which is dropped too although it is complete, because
  // the cut goes back to the last space.
  const struct {
    const char* what;
    std::size_t at;
    std::size_t after_len;
    const char* before;
    const char* after;
  } cases[] = {
      {"36 characters before: all of them", 36, 0, "abc def ghi jkl mno pqr stu vwx yz0 ", ""},
      {"37 before: cut after the first space", 37, 0, "\xE2\x80\xA6" "def ghi jkl mno pqr stu vwx yz0 1", ""},
      {"37 before, then 36 after: all of them", 37, 36, "\xE2\x80\xA6" "def ghi jkl mno pqr stu vwx yz0 1",
       " abc def ghi jkl mno pqr stu vwx yz0"},
      {"37 after: cut before the last space", 0, 37, "", " abc def ghi jkl mno pqr stu vwx\xE2\x80\xA6"},
  };
  for (const auto& c : cases) {
    std::u32string page = word_run.substr(0, c.at) + U"%" + (U" " + word_run).substr(0, c.after_len);
    const auto hits = search_chars(chars_of(page), kA4, fold_query("%"), false);
    ASSERT_EQ(hits.size(), 1u) << c.what;
    EXPECT_EQ(hits[0].match, "%") << c.what;
    EXPECT_EQ(hits[0].before, c.before) << c.what;
    EXPECT_EQ(hits[0].after, c.after) << c.what;
  }
}

TEST(FoldedSearch, ContextWithoutSpaceIsKeptWhole) {
  // With 40 letters a side there is no space to cut at, so the 36 characters of the window stay,
  // without an ellipsis.
  const std::u32string letters(40, U'a');
  const auto hits = search_chars(chars_of(letters + U"X" + letters), kA4, fold_query("x"), false);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].before, std::string(36, 'a'));
  EXPECT_EQ(hits[0].after, std::string(36, 'a'));
}

TEST(FoldedSearch, ContextCountsEmptyCharactersAndTrimsSpaces) {
  // Soft hyphens add nothing to the context text, runs of spaces shrink to one, and only the outer
  // ends are trimmed.
  const auto hits = search(U"  a\u00AD\u00ADb  X  c  ", "x");
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].before, "ab ");
  EXPECT_EQ(hits[0].after, " c");
}

TEST(FoldQuery, TrimmedAndFolded) {
  // A query of nothing but white space, the no-break space included, folds to an empty string.
  EXPECT_EQ(fold_query(" \t\xC2\xA0 "), U"");
  EXPECT_EQ(fold_query(" Stra\xC3\x9F" "e\xE2\x80\x83 "), U"strasse");
  EXPECT_EQ(fold_query("a  \n b"), U"a b");
}

}  // namespace
}  // namespace folvane::search
