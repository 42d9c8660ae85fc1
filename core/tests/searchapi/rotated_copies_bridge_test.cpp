// Words, hits, selections and found rectangles on copies of a page stored on
// /Rotate 90 and 270 pages: the same fractions as on the page itself.
#include <gtest/gtest.h>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::f32;
using bridge::PdfNormRect;
using bridge::PdfSearchHit;
using bridge::PdfTextHit;
using bridge::PdfTextSelection;

// The same four calls (page words, a page search, a selection and a find) go to an upright page
// and to turned copies of it. The rectangles, given as fractions of the page, must agree to within
// 1e-4, as must the texts of the words and the selection. answers_for opens a one-page document
// and gathers the replies, and the test compares one Answers with another. The upright answers are
// checked first, so that two empty answers cannot pass for agreement.
const TextPage kPage{"BT /F1 12 Tf 72 700 Td (Rotated pages keep their words) Tj ET\n"
                     "BT /F1 12 Tf 72 680 Td (where the reader sees them.) Tj ET\n"
                     "BT /F2 16 Tf 300 400 Td (Another place) Tj ET\n"};

struct Answers {
  List<PdfSearchHit> words, hits;
  PdfTextSelection selection;
  List<PdfTextHit> found;
};

Answers answers_for(const TextPage& page) {
  const u32 doc = open_pdf(text_pdf({page}));
  // Fractions with y counted from the top: on a 595 by 842 page the drag runs from about (119,
  // 707) on the first line to (178, 682) on the second, so the selection crosses a line break.
  const f32 x0 = 0.2f, y0 = 0.16f, x1 = 0.3f, y1 = 0.19f;
  return {answer<List<PdfSearchHit>>(call(kPageWords, doc, u32{0})),
          answer<List<PdfSearchHit>>(call(kSearchPage, doc, u32{0}, std::string("words where"), false)),
          answer<PdfTextSelection>(call(kSelectText, doc, u32{0}, x0, y0, x1, y1)),
          answer<List<PdfTextHit>>(call(kFindText, doc, std::string("words where"), false))};
}

void expect_near(const PdfNormRect& a, const PdfNormRect& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.w, b.w, 1e-4) << what;
  EXPECT_NEAR(a.h, b.h, 1e-4) << what;
}

void expect_near(const List<PdfNormRect>& a, const List<PdfNormRect>& b, const std::string& what) {
  // Ends this helper, not the calling test, when the counts differ, and so keeps a[i] and b[i] in
  // range.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) expect_near(a[i], b[i], what);
}

TEST(RotatedCopiesBridge, SameFractionsAsThePageItself) {
  const Answers upright = answers_for(kPage);
  ASSERT_EQ(upright.words.size(), 12u);
  // "words where" runs over the line break: the page search gives one hit for it, the find two
  // entries with one rectangle each.
  ASSERT_EQ(upright.hits.size(), 1u);
  ASSERT_EQ(upright.found.size(), 2u);
  ASSERT_FALSE(upright.selection.text.empty());
  for (int rotate : {90, 270}) {
    for (float offset : {0.0f, 25.0f}) {
      const std::string what = std::to_string(rotate) + " offset " + std::to_string(offset);
      TextPage copy = turned_copy(kPage, rotate, offset, offset);
      copy.crop_box = copy.media_box;
      const Answers turned = answers_for(copy);
      ASSERT_EQ(turned.words.size(), upright.words.size()) << what;
      for (std::size_t i = 0; i < upright.words.size(); ++i) {
        EXPECT_EQ(turned.words[i].match, upright.words[i].match) << what;
        expect_near(turned.words[i].rects, upright.words[i].rects, what + " word " + upright.words[i].match);
      }
      ASSERT_EQ(turned.hits.size(), 1u) << what;
      expect_near(turned.hits[0].rects, upright.hits[0].rects, what + " hit");
      EXPECT_EQ(turned.selection.text, upright.selection.text) << what;
      expect_near(turned.selection.rects, upright.selection.rects, what + " selection");
      ASSERT_EQ(turned.found.size(), upright.found.size()) << what;
      for (std::size_t i = 0; i < upright.found.size(); ++i) {
        expect_near(turned.found[i].rect, upright.found[i].rect, what + " found");
      }
    }
  }
}

}  // namespace
}  // namespace folvane::test
