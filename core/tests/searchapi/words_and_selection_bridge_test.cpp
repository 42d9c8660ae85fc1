// Page words (id 36), text selection (id 52) and select-all (id 51) through
// the bridge.
#include <gtest/gtest.h>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::f32;
using bridge::PdfNormRect;
using bridge::PdfSearchHit;
using bridge::PdfTextSelection;

const TextPage kTwoLines{"BT /F1 12 Tf 72 700 Td (First line here) Tj ET\n"
                         "BT /F1 12 Tf 72 680 Td (second line, too.) Tj ET\n"};

List<std::string> words_of(const List<PdfSearchHit>& hits) {
  List<std::string> out;
  for (const auto& h : hits) out.push_back(h.match);
  return out;
}

TEST(PageWordsBridge, Words) {
  const struct {
    const char* what;
    std::string content;
    List<std::string> words;
  } cases[] = {
      {"two lines", kTwoLines.content, {"First", "line", "here", "second", "line,", "too."}},
      {"soft hyphen inside a word", "BT /F6 12 Tf 72 700 Td (infor\\202mation) Tj ET", {"information"}},
      {"no-break space separates", "BT /F1 12 Tf 72 700 Td (a\\240b) Tj ET", {"a", "b"}},
      {"empty page", "", {}},
  };
  for (const auto& c : cases) {
    const u32 doc = open_pdf(text_pdf({{c.content}}));
    EXPECT_EQ(words_of(answer<List<PdfSearchHit>>(call(kPageWords, doc, u32{0}))), c.words) << c.what;
  }
}

TEST(PageWordsBridge, RectanglesInFractions) {
  const u32 doc = open_pdf(text_pdf({kTwoLines}));
  const auto words = answer<List<PdfSearchHit>>(call(kPageWords, doc, u32{0}));
  ASSERT_EQ(words.size(), 6u);
  for (const auto& w : words) {
    ASSERT_EQ(w.rects.size(), 1u) << w.match;
    EXPECT_TRUE(w.before.empty());
    EXPECT_TRUE(w.after.empty());
  }
  EXPECT_NEAR(words[0].rects[0].x, 72.0 / 595, 0.5 / 595);
  // The loose box: from the descent to the ascent of Helvetica 12 around the baseline.
  EXPECT_LT(words[0].rects[0].y, 1 - 708.0 / 842);
  EXPECT_GT(words[0].rects[0].y + words[0].rects[0].h, 1 - 700.0 / 842);
  EXPECT_LT(words[3].rects[0].x, words[1].rects[0].x) << "the second line starts left again";
}

PdfTextSelection select(u32 doc, f32 x0, f32 y0, f32 x1, f32 y1) {
  return answer<PdfTextSelection>(call(kSelectText, doc, u32{0}, x0, y0, x1, y1));
}

TEST(TextSelectionBridge, TwoLinesInEitherOrder) {
  const u32 doc = open_pdf(text_pdf({kTwoLines}));
  // From the "n" of "line" on the first line to the "l" of "line," on the
  // second (Helvetica 12: "First li" ends at 104, "second " at 114).
  const f32 x0 = 110.0f / 595, y0 = 1 - 704.0f / 842, x1 = 115.0f / 595, y1 = 1 - 684.0f / 842;
  const PdfTextSelection forward = select(doc, x0, y0, x1, y1);
  EXPECT_EQ(forward.text, "ne here\nsecond l");
  EXPECT_EQ(forward.rects.size(), 2u);
  const PdfTextSelection backward = select(doc, x1, y1, x0, y0);
  EXPECT_EQ(backward.text, forward.text);
  EXPECT_EQ(backward.rects, forward.rects);
}

TEST(TextSelectionBridge, PointsFarOutsideTheLines) {
  const u32 doc = open_pdf(text_pdf({kTwoLines}));
  EXPECT_EQ(select(doc, -5, -5, 5, 5).text, "First line here\nsecond line, too.");
  // Far right of the first line, 7 points above the second line's top: the
  // first line's last character, although the second line reaches further
  // right, for vertical distance weighs four times.
  EXPECT_EQ(select(doc, 0.9f, 1 - 698.0f / 842, 0.95f, 1 - 698.0f / 842).text, "e");
}

TEST(TextSelectionBridge, SelectAll) {
  const u32 doc = open_pdf(text_pdf({kTwoLines}));
  const auto all = answer<PdfTextSelection>(call(kSelectAllText, doc, u32{0}));
  EXPECT_EQ(all.text, "First line here\nsecond line, too.");
  EXPECT_EQ(all.rects.size(), 2u);
  const u32 empty = open_pdf(text_pdf({{""}}));
  const auto nothing = answer<PdfTextSelection>(call(kSelectAllText, empty, u32{0}));
  EXPECT_TRUE(nothing.text.empty());
  EXPECT_TRUE(nothing.rects.empty());
  EXPECT_TRUE(select(empty, 0.1f, 0.1f, 0.9f, 0.9f).text.empty());
}

TEST(PageCharactersBridge, Errors) {
  const u32 doc = open_pdf(text_pdf({kTwoLines}));
  for (const Reply& r : {call(kPageWords, doc, u32{1}), call(kSelectAllText, doc, u32{1}),
                         call(kSelectText, doc, u32{1}, f32{0}, f32{0}, f32{1}, f32{1})}) {
    EXPECT_EQ(error_of(r), "pagina 1 bestaat niet");
  }
  for (const Reply& r : {call(kPageWords, u32{55}, u32{0}), call(kSelectAllText, u32{55}, u32{0}),
                         call(kSelectText, u32{55}, u32{0}, f32{0}, f32{0}, f32{1}, f32{1})}) {
    EXPECT_EQ(error_of(r), "onbekend document (55)");
  }
}

}  // namespace
}  // namespace folvane::test
