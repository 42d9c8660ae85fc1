// A page shown turned by its /Rotate: copies of a page stored on /Rotate 90
// and 270 pages (with a crop box away from the origin) give the page's own
// items, blocks and placement, in the fractions of the page as displayed.
#include <gtest/gtest.h>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::PdfBlockPlacement;
using bridge::PdfNormRect;
using bridge::PdfTextBlock;
using bridge::PdfTextItem;

const TextPage kPage{
    "BT /F2 18 Tf 72 760 Td (A heading) Tj ET\n"
    "BT /F1 12 Tf 72 700 Td (The first line of a paragraph,) Tj ET\n"
    "BT /F1 12 Tf 72 686 Td (its second line goes on, and) Tj ET\n"
    "BT /F1 12 Tf 72 672 Td (it ends here.) Tj ET\n"
    "BT /F3 10 Tf 320 600 Td (Another column) Tj ET\n"
    "BT /F1 8 Tf 72 500 Td (Small print) Tj ET\n"
    "BT /F1 8 Tf 73 490 Td (below it) Tj ET\n"};

void expect_near(const PdfNormRect& a, const PdfNormRect& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-4) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4) << what;
  EXPECT_NEAR(a.w, b.w, 1e-4) << what;
  EXPECT_NEAR(a.h, b.h, 1e-4) << what;
}

struct PageAnswers {
  List<PdfTextItem> items;
  List<PdfTextBlock> blocks;
  PdfBlockPlacement paragraph, single;
};

PageAnswers answers_for(const TextPage& page) {
  const u32 doc = open_pdf(text_pdf({page}));
  return {answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0})),
          answer<List<PdfTextBlock>>(call(kTextBlocks, doc, u32{0})),
          answer<PdfBlockPlacement>(call(kBlockPlacement, doc, u32{0}, List<u32>{1, 2, 3})),
          answer<PdfBlockPlacement>(call(kBlockPlacement, doc, u32{0}, List<u32>{5}))};
}

void expect_same_placement(const PdfBlockPlacement& a, const PdfBlockPlacement& b, const std::string& what) {
  EXPECT_NEAR(a.lineHeight, b.lineHeight, 1e-3) << what;
  EXPECT_NEAR(a.width, b.width, 1e-2) << what;
  EXPECT_FLOAT_EQ(a.fontSize, b.fontSize) << what;
  ASSERT_EQ(a.lefts.size(), b.lefts.size()) << what;
  for (std::size_t i = 0; i < a.lefts.size(); ++i) {
    EXPECT_NEAR(a.lefts[i], b.lefts[i], 1e-4) << what;
    EXPECT_NEAR(a.baselines[i], b.baselines[i], 1e-4) << what;
  }
}

TEST(RotatedCopiesBridge, SameTextOnTheDisplayedPage) {
  const PageAnswers upright = answers_for(kPage);
  ASSERT_EQ(upright.items.size(), 7u);
  ASSERT_EQ(upright.blocks.size(), 4u);
  for (int rotate : {90, 270}) {
    for (float offset : {0.0f, 37.5f}) {
      const std::string what = std::to_string(rotate) + (offset ? " with a crop box off the origin" : "");
      TextPage copy = turned_copy(kPage, rotate, offset, offset);
      copy.crop_box = copy.media_box;
      const PageAnswers turned = answers_for(copy);
      ASSERT_EQ(turned.items.size(), upright.items.size()) << what;
      for (std::size_t i = 0; i < upright.items.size(); ++i) {
        expect_near(turned.items[i].rect, upright.items[i].rect, what + " item " + std::to_string(i));
        EXPECT_NEAR(turned.items[i].size, upright.items[i].size, 1e-4) << what << " reads upright";
        EXPECT_EQ(turned.items[i].text, upright.items[i].text) << what;
      }
      ASSERT_EQ(turned.blocks.size(), upright.blocks.size()) << what;
      for (std::size_t i = 0; i < upright.blocks.size(); ++i) {
        EXPECT_EQ(turned.blocks[i].objects, upright.blocks[i].objects) << what;
        EXPECT_EQ(turned.blocks[i].lines, upright.blocks[i].lines) << what;
        expect_near(turned.blocks[i].first.rect, upright.blocks[i].first.rect, what + " block");
      }
      expect_same_placement(turned.paragraph, upright.paragraph, what + " paragraph");
      expect_same_placement(turned.single, upright.single, what + " single line");
    }
  }
}

TEST(RotatedCopiesBridge, UprightStoredTextReadsDownwardsOnATurnedPage) {
  // The page itself on a /Rotate 90 page: its lines stand on screen as
  // columns, so each is a block of its own and cannot be laid out.
  TextPage page = kPage;
  page.rotate = 90;
  const u32 doc = open_pdf(text_pdf({page}));
  const auto items = answer<List<PdfTextItem>>(call(kTextItems, doc, u32{0}));
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[1].size, 0);
  // The user-space box x 72.., y ~700 shows near the right edge, from the top.
  EXPECT_NEAR(items[1].rect.x, 697.0 / 842, 4.0 / 842);
  EXPECT_NEAR(items[1].rect.y, 72.0 / 595, 2.0 / 595);
  EXPECT_EQ(answer<List<PdfTextBlock>>(call(kTextBlocks, doc, u32{0})).size(), 7u);
  EXPECT_EQ(error_of(call(kBlockPlacement, doc, u32{0}, List<u32>{1, 2, 3})), "PDF-fout: ROTATED: gedraaide tekst");
}

}  // namespace
}  // namespace folvane::test
