// On a page shown turned by its /Rotate, words, hits and selections land
// where the displayed page shows the characters.
#include <gtest/gtest.h>

#include "search/page_search.h"
#include "search/page_words.h"
#include "search/search_folding.h"
#include "search/text_selection.h"
#include "search_fixtures.h"

namespace folvane::search {
namespace {

using test::chars_of;

void expect_same(const std::vector<bridge::PdfNormRect>& a, const std::vector<bridge::PdfNormRect>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(a[i].x, b[i].x, 1e-5);
    EXPECT_NEAR(a[i].y, b[i].y, 1e-5);
    EXPECT_NEAR(a[i].w, b[i].w, 1e-5);
    EXPECT_NEAR(a[i].h, b[i].h, 1e-5);
  }
}

TEST(RotatedPage, WordsHitsAndSelectionFollowTheDisplayedPage) {
  const std::u32string text = U"Hello rotated\nworld of pages";
  const DisplayFrame upright({0, 0, 595, 842}, 0);
  const PageChars reference = chars_of(text, upright);
  const auto words = page_words_from(reference, upright);
  const auto hits = search_chars(reference, upright, fold_query("rotated world"), false);
  const PointF from{0.2f, 0.04f}, to{0.15f, 0.07f};
  const auto selection = select_range(reference, upright, from, to);
  ASSERT_EQ(hits.size(), 1u);
  ASSERT_EQ(hits[0].rects.size(), 2u);
  ASSERT_FALSE(selection.text.empty());

  for (int turns : {1, 2, 3}) {
    SCOPED_TRACE(turns);
    const bool swapped = turns % 2 == 1;
    const DisplayFrame frame({30, 45, swapped ? 842.0f : 595.0f, swapped ? 595.0f : 842.0f}, turns);
    const PageChars chars = chars_of(text, frame);
    const auto turned_words = page_words_from(chars, frame);
    ASSERT_EQ(turned_words.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(turned_words[i].match, words[i].match);
      expect_same(turned_words[i].rects, words[i].rects);
    }
    const auto turned_hits = search_chars(chars, frame, fold_query("rotated world"), false);
    ASSERT_EQ(turned_hits.size(), 1u);
    expect_same(turned_hits[0].rects, hits[0].rects);
    const auto turned_selection = select_range(chars, frame, from, to);
    EXPECT_EQ(turned_selection.text, selection.text);
    expect_same(turned_selection.rects, selection.rects);
  }
}

TEST(RotatedPage, CharactersStoredUprightReadDownwards) {
  // On a /Rotate 90 page a line written upright in user space stands on
  // screen as a column, each character below the one before; the merge rule
  // measured on the screen gives a rectangle per character, each where the
  // screen shows it.
  const DisplayFrame frame({0, 0, 842, 595}, 1);
  PageChars chars;
  for (int i = 0; i < 4; ++i) {
    const float x = 100 + 5.0f * i;
    append_char(chars, U"word"[i], false, BoxF{x, 500, x + 5, 510}, frame);
  }
  const auto words = page_words_from(chars, frame);
  ASSERT_EQ(words.size(), 1u);
  ASSERT_EQ(words[0].rects.size(), 4u) << "each character lies below the last on screen";
  EXPECT_NEAR(words[0].rects[0].x, 500.0 / 595, 1e-5);
  EXPECT_NEAR(words[0].rects[0].y, 100.0 / 842, 1e-5);
}

}  // namespace
}  // namespace folvane::search
