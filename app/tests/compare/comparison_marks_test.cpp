// From page words to page texts and back to rectangles: each token points
// at its word, so a word the comparison splits (U+FEFF) marks itself only.
#include <gtest/gtest.h>

#include "core/compare/comparison_marks.h"

namespace folvane::app {
namespace {

// Builds a one-rectangle hit. Top and height are the same for each word, so only the left edge `x`
// tells words apart in the expectations.
PdfSearchHit word(const QString& text, float x, float w = 0.05f) {
  PdfSearchHit hit;
  hit.match = toWire(text);
  hit.rects = {PdfNormRect{x, 0.1f, w, 0.02f}};
  return hit;
}

// Rounds to two decimals, because the float positions are not exactly equal to the double literals
// they are compared with: 0.1f * 3 comes back as 30 / 100.0, which equals 0.3.
QList<double> lefts(const QList<QRectF>& rects) {
  QList<double> out;
  for (const QRectF& r : rects) out << qRound(r.left() * 100) / 100.0;
  return out;
}

TEST(ComparisonMarks, EachWordMarksItselfWhateverItsTokens) {
  const QString bom(QChar(0xFEFF));
  struct Case {
    const char* name;
    QStringList oldWords, newWords;
    // Word i is placed at 0.1 * i, so 0.1 means the second word and 0.3 the fourth.
    QList<double> removedLefts, addedLefts;  // of the words' rectangles
  };
  // In the second case "b" still matches the old "b" and only "y" is new, so the word at 0.1 is
  // marked; "d" must land on 0.3 although the split gave an extra token before it.
  const std::vector<Case> cases = {
      {"one changed word", {"a", "b", "c"}, {"a", "x", "c"}, {0.1}, {0.1}},
      {"a word split by U+FEFF marks itself once, and the words after it stay in place",
       {"a", "b", "c"}, {"a", "b" + bom + "y", "c", "d"}, {}, {0.1, 0.3}},
      {"a word of U+FEFF alone has no token and shifts nothing", {"a", "c"}, {"a", bom, "c", "d"}, {}, {0.3}},
      {"a repeated piece inside one word: the word once", {"a"}, {"a", "z" + bom + "z"}, {}, {0.1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageWords oldPage, newPage;
    for (int i = 0; i < c.oldWords.size(); ++i) oldPage << word(c.oldWords[i], 0.1f * float(i));
    for (int i = 0; i < c.newWords.size(); ++i) newPage << word(c.newWords[i], 0.1f * float(i));
    const ComparedText oldText = comparedText({oldPage});
    const ComparedText newText = comparedText({newPage});
    const DocumentComparison comparison = compareDocuments({oldText.pageTexts, newText.pageTexts});
    // Removed marks are looked up in the old page's words and text, added marks in the new page's;
    // mixing them would point tokens at the wrong rectangles.
    const HighlightMarks removed = comparisonMarks(comparison, CompareKind::removed, {oldPage}, oldText);
    const HighlightMarks added = comparisonMarks(comparison, CompareKind::added, {newPage}, newText);
    EXPECT_EQ(lefts(removed.value(0)), c.removedLefts);
    EXPECT_EQ(lefts(added.value(0)), c.addedLefts);
    // `value(0)` gives an empty list for a missing page too, so the absence of the entry needs its
    // own check.
    EXPECT_EQ(removed.contains(0), !c.removedLefts.isEmpty()) << "pages without marks have no entry";
  }
}

TEST(ComparisonMarks, RectanglesBecomeLeftTopRightBottom) {
  PdfSearchHit hit = word("nieuw", 0.25f, 0.5f);
  hit.rects.push_back(PdfNormRect{0.0f, 0.5f, 0.125f, 0.25f});  // a word over two lines
  const QList<PageWords> newPages = {{hit}};
  const ComparedText text = comparedText(newPages);
  // The old side is one empty page, so the whole word counts as added and both its rectangles must
  // come back.
  const DocumentComparison comparison = compareDocuments({{""}, text.pageTexts});
  const HighlightMarks added = comparisonMarks(comparison, CompareKind::added, newPages, text);
  // Must stop the test on failure, since the lines below index both rectangles.
  ASSERT_EQ(added.value(0).size(), 2);
  // Width and height become edges: 0.25 + 0.5 gives right 0.75, and for the second rectangle 0.5 +
  // 0.25 gives bottom 0.75.
  EXPECT_NEAR(added[0][0].left(), 0.25, 1e-6);
  EXPECT_NEAR(added[0][0].right(), 0.75, 1e-6);
  EXPECT_NEAR(added[0][1].top(), 0.5, 1e-6);
  EXPECT_NEAR(added[0][1].bottom(), 0.75, 1e-6);
}

TEST(ComparisonMarks, TokensPastTheWordListAreIgnored) {
  // A comparison that does not belong to these words (more tokens than
  // words) must not index past the list.
  const QList<PageWords> pages = {{word("a", 0.1f)}};
  const ComparedText text = comparedText(pages);
  // Three added tokens against a list of one word: "a" finds its rectangle, "b" and "c" have no
  // word to mark.
  const DocumentComparison comparison = compareDocuments({{""}, {"a b c"}, });
  const HighlightMarks added = comparisonMarks(comparison, CompareKind::added, pages, text);
  EXPECT_EQ(added.value(0).size(), 1);
}

}  // namespace
}  // namespace folvane::app
