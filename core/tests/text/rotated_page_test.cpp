// A page shown turned by its /Rotate: the text rules measure the page as
// displayed, so a turned copy of a page gives the same items, blocks and
// placement as the page itself.
#include <gtest/gtest.h>

#include "text/block_placement.h"
#include "text/text_blocks.h"
#include "text/text_items.h"
#include "text_fixtures.h"

namespace folvane::text {
namespace {

using test::line_object;
using test::text_object;
using test::turned;

// Two paragraphs and a heading on an A4 page as it is displayed.
std::vector<TextObjectFacts> displayed_page() {
  std::vector<TextObjectFacts> objects = {
      line_object(0, "Heading", 72, 760, 300, 18),
      line_object(1, "First paragraph line", 72, 700, 500, 12),
      line_object(2, "goes on here", 72, 686, 500, 12),
      line_object(3, "and ends.", 72, 672, 200, 12),
      line_object(4, "Second column", 320, 600, 520, 10),
      line_object(5, "Tiny", 72, 500, 100, 8),
      line_object(6, "below", 73, 490, 100, 8),
  };
  objects[0].font.base_name = "Helvetica-Bold";
  return objects;
}

// The page's objects as a page turned by `turns` quarter turns stores them.
std::vector<TextObjectFacts> stored_on_turned_page(std::vector<TextObjectFacts> objects, const DisplayFrame& frame) {
  for (TextObjectFacts& o : objects) {
    const Matrix m = *o.matrix;
    const PointF x = frame.to_user({m.a, m.b}), y = frame.to_user({m.c, m.d}), t = frame.to_user({m.e, m.f});
    o.matrix = Matrix{x.x, x.y, y.x, y.y, t.x, t.y};
    for (PointF& p : *o.bounds) p = frame.to_user(p);
  }
  return objects;
}

void expect_near(const bridge::PdfNormRect& a, const bridge::PdfNormRect& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-5) << what;
  EXPECT_NEAR(a.y, b.y, 1e-5) << what;
  EXPECT_NEAR(a.w, b.w, 1e-5) << what;
  EXPECT_NEAR(a.h, b.h, 1e-5) << what;
}

TEST(RotatedPage, TurnedCopiesGiveTheDisplayedPagesText) {
  const DisplayFrame upright({0, 0, 595, 842}, 0);
  const auto objects = displayed_page();
  const auto items = text_items_from_objects(objects, upright);
  const auto blocks = text_blocks_from(items, text_runs_from_objects(objects, upright), upright);
  const PlacementResult placement = place_block(objects, upright, {1, 2, 3});
  const PlacementResult single = place_block(objects, upright, {5});
  ASSERT_EQ(blocks.size(), 4u);

  for (int turns : {1, 2, 3}) {
    // A crop box away from the origin, portrait on screen.
    const bool swapped = turns % 2 == 1;
    const PageBox user_box{40, 25, swapped ? 842.0f : 595.0f, swapped ? 595.0f : 842.0f};
    const DisplayFrame frame(user_box, turns);
    // Displayed points of the turned frame differ from the upright page's
    // by the box's corner.
    std::vector<TextObjectFacts> shifted = objects;
    for (TextObjectFacts& o : shifted) {
      o.matrix->e += frame.box().left;
      o.matrix->f += frame.box().bottom;
      for (PointF& p : *o.bounds) p = {p.x + frame.box().left, p.y + frame.box().bottom};
    }
    const auto stored = stored_on_turned_page(shifted, frame);
    SCOPED_TRACE(turns);

    const auto turned_items = text_items_from_objects(stored, frame);
    ASSERT_EQ(turned_items.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      expect_near(turned_items[i].rect, items[i].rect, "item box");
      EXPECT_FLOAT_EQ(turned_items[i].size, items[i].size) << "size reads upright";
      EXPECT_EQ(turned_items[i].text, items[i].text);
    }

    const auto turned_blocks = text_blocks_from(turned_items, text_runs_from_objects(stored, frame), frame);
    ASSERT_EQ(turned_blocks.size(), blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(turned_blocks[i].objects, blocks[i].objects);
      EXPECT_EQ(turned_blocks[i].lines, blocks[i].lines);
      expect_near(turned_blocks[i].first.rect, blocks[i].first.rect, "block box");
    }

    for (const auto& [request, expected] :
         {std::pair{std::vector<std::uint32_t>{1, 2, 3}, &placement}, std::pair{std::vector<std::uint32_t>{5}, &single}}) {
      const PlacementResult got = place_block(stored, frame, request);
      ASSERT_TRUE(got) << got.error().message();
      const BlockPlacement& p = *got;
      const BlockPlacement& q = **expected;
      EXPECT_NEAR(p.line_height, q.line_height, 1e-4);
      EXPECT_NEAR(p.width, q.width, 1e-4);
      EXPECT_FLOAT_EQ(p.font_size, q.font_size);
      ASSERT_EQ(p.line_origins.size(), q.line_origins.size());
      for (std::size_t i = 0; i < q.line_origins.size(); ++i) {
        EXPECT_NEAR(p.line_origins[i].x, q.line_origins[i].x, 1e-5);
        EXPECT_NEAR(p.line_origins[i].y, q.line_origins[i].y, 1e-5);
      }
    }
  }
}

TEST(RotatedPage, TextUprightInUserSpaceIsTurnedOnScreen) {
  // On a /Rotate 90 page, text written upright in user space reads downwards.
  const DisplayFrame frame({0, 0, 842, 595}, 1);
  const std::vector<TextObjectFacts> objects = {line_object(0, "Line one", 72, 500, 400, 12),
                                                line_object(1, "Line two", 72, 486, 400, 12)};
  const auto items = text_items_from_objects(objects, frame);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].size, 0);
  // The object's user box x 72..400, y 497.6..509.6 shows at the right edge,
  // y 72..400 from the top.
  EXPECT_NEAR(items[0].rect.x, 497.6 / 595, 1e-5);
  EXPECT_NEAR(items[0].rect.y, 72.0 / 842, 1e-5);
  EXPECT_NEAR(items[0].rect.w, 12.0 / 595, 1e-5);
  EXPECT_NEAR(items[0].rect.h, 328.0 / 842, 1e-5);
  EXPECT_EQ(text_blocks_from(items, text_runs_from_objects(objects, frame), frame).size(), 2u);
  const PlacementResult r = place_block(objects, frame, {0, 1});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "PDF-fout: ROTATED: gedraaide tekst");
}

}  // namespace
}  // namespace folvane::text
