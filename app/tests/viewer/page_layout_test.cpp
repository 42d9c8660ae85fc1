/*
 * Checks the geometry of the page column: page sizes in points become pixels at zoom × 4 / 3,
 * stacked with a margin at both ends and a gap between pages. Each page also owns a row, which
 * takes half of the gap on either side, so that rows cover the whole height and any offset maps to
 * one page. The fit zooms work the other way, from the area less two margins back to a zoom. A
 * layout is fixed once built, so each test builds its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/viewer/page_layout.h"
#include "core/viewer/zoom_rules.h"

namespace folvane::app {
namespace {

constexpr double kA4W = 595;
constexpr double kA4H = 842;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sizes are stored as float. The A4 sides are whole numbers that a float holds exactly, and NaN
// and infinity survive the cast, which the broken-size test needs.
PageSizes pagesOf(std::initializer_list<std::pair<double, double>> sizes) {
  PageSizes pages;
  for (auto [w, h] : sizes) pages.push_back({static_cast<float>(w), static_cast<float>(h)});
  return pages;
}

TEST(PageLayout, MarginAndGapSwitchAtSixHundredPixels) {
  // The switch includes 600 itself; 599.5 already gets the narrow values.
  struct Case {
    double width, margin, gap;
  } cases[] = {{600, 28, 18}, {599.5, 10, 10}, {1200, 28, 18}, {0, 10, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(columnMargin(c.width), c.margin) << c.width;
    EXPECT_EQ(columnGap(c.width), c.gap) << c.width;
  }
}

TEST(PageLayout, OneA4PageAtZoomOneInAThousandPixelArea) {
  const PageLayout l(pagesOf({{kA4W, kA4H}}), 1.0, 1000, 28, 18);
  const double h = kA4H * 4.0 / 3.0;
  EXPECT_NEAR(l.width(0), 793.333, 0.001);
  EXPECT_DOUBLE_EQ(l.height(0), h);
  EXPECT_EQ(l.top(0), 28);
  EXPECT_DOUBLE_EQ(l.totalHeight(), h + 56);
  EXPECT_EQ(l.contentWidth(), 1000);
  // The page is centred: (1000 - 793.333) / 2 = 103.333.
  EXPECT_NEAR(l.left(0), 103.333, 0.001);
  EXPECT_EQ(l.rowTop(0), 0);
  EXPECT_DOUBLE_EQ(l.extent(0), l.totalHeight());
}

TEST(PageLayout, LowerHalfOfAGapBelongsToTheNextPage) {
  const PageLayout l(pagesOf({{kA4W, kA4H}, {kA4W, kA4H}}), 1.0, 1000, 28, 18);
  // The gap of 18 is split 9 and 9, and the boundary itself goes to the lower page. Offsets
  // outside the column give the nearest page.
  EXPECT_EQ(l.pageAt(l.top(1) - 9), 1);
  EXPECT_EQ(l.pageAt(l.top(1) - 9.01), 0);
  EXPECT_EQ(l.pageAt(-50), 0);
  EXPECT_EQ(l.pageAt(l.totalHeight() + 50), 1);
  EXPECT_DOUBLE_EQ(l.extent(0) + l.extent(1), l.totalHeight());
}

TEST(PageLayout, RowsTileTheColumnWithoutHoles) {
  const PageLayout l(pagesOf({{kA4W, kA4H}, {842, 595}, {300, 300}, {kA4W, kA4H}}), 0.8, 700, 28, 18);
  double y = 0;
  // Sums the extents and expects each row to start where the last one ended. The first and last
  // rows hold a full margin in place of half a gap.
  for (int i = 0; i < l.pageCount(); ++i) {
    EXPECT_DOUBLE_EQ(l.rowTop(i), y) << i;
    // Inside its row the page sits at the rest of the gap (first row: the margin).
    EXPECT_DOUBLE_EQ(l.top(i) - l.rowTop(i), i == 0 ? 28 : 9) << i;
    y += l.extent(i);
  }
  EXPECT_DOUBLE_EQ(y, l.totalHeight());
  // The widest page (landscape) sets the content width; narrower pages centre.
  EXPECT_DOUBLE_EQ(l.contentWidth(), std::max(700.0, 842 * 0.8 * 4 / 3 + 56));
  // The landscape page is 898.13 wide and starts at the margin of 28; the 320 wide page starts at
  // (954.13 - 320) / 2 = 317.07.
  EXPECT_GT(l.left(2), l.left(1));
}

TEST(PageLayout, ContentWiderThanTheAreaWhenPagesAre) {
  const PageLayout l(pagesOf({{kA4W, kA4H}}), 4.0, 800, 28, 18);
  EXPECT_DOUBLE_EQ(l.contentWidth(), kA4W * 4 * 4 / 3 + 56);
  // A page wider than the area is not centred to a negative position: the content grows to 3229.33
  // and the margin stays.
  EXPECT_DOUBLE_EQ(l.left(0), 28);
}

TEST(PageLayout, NoPages) {
  const PageSizes none;
  const PageLayout l(none, 1.0, 640, 28, 18);
  EXPECT_EQ(l.totalHeight(), 0);
  EXPECT_EQ(l.contentWidth(), 640);
  EXPECT_EQ(l.pageAt(100), 0);
  // With no page to fit, both zooms fall back to 1 instead of dividing by a zero size.
  EXPECT_EQ(PageLayout::fitWidthZoom(none, 640, 28), 1);
  EXPECT_EQ(PageLayout::fitPageZoom(none, 640, 480, 28), 1);
}

// A page whose size is zero, negative, infinite or unknown is laid out as 1 pt
// on that side: every position and fit zoom stays a finite number.
TEST(PageLayout, BrokenPageSizesCountAsOnePoint) {
  const double broken[] = {0, -10, kNaN, kInf, -kInf};
  for (double side : broken) {
    // The broken page stands between two good ones, because tops are summed from above: a NaN
    // height here would spoil the position of page 2 and the total.
    const PageSizes pages = pagesOf({{kA4W, kA4H}, {side, side}, {kA4W, kA4H}});
    const PageLayout l(pages, 1.0, 1000, 28, 18);
    EXPECT_DOUBLE_EQ(l.width(1), 4.0 / 3.0) << side;
    EXPECT_DOUBLE_EQ(l.height(1), 4.0 / 3.0) << side;
    EXPECT_TRUE(std::isfinite(l.top(2))) << side;
    EXPECT_TRUE(std::isfinite(l.totalHeight())) << side;
    EXPECT_TRUE(std::isfinite(l.left(1))) << side;
    EXPECT_EQ(l.pageAt(l.top(2) + 1), 2) << side;
    EXPECT_TRUE(std::isfinite(PageLayout::fitPageZoom(pages, 1000, 800, 28))) << side;
    EXPECT_TRUE(std::isfinite(PageLayout::fitWidthZoom(pagesOf({{side, side}}), 1000, 28))) << side;
  }
  // The fit zoom is not limited here: 944 / (4 / 3) = 708.
  EXPECT_DOUBLE_EQ(PageLayout::fitWidthZoom(pagesOf({{0, 0}}), 1000, 28), (1000 - 56) / (4.0 / 3.0));
}

TEST(PageLayout, FitZooms) {
  const PageSizes a4 = pagesOf({{kA4W, kA4H}});
  // 944 is 1000 less two margins of 28. For fit page the height decides, 644 / 1122.67 = 0.574
  // against 1.19 for the width.
  EXPECT_DOUBLE_EQ(PageLayout::fitWidthZoom(a4, 1000, 28), 944 / (kA4W * 4 / 3));
  // Fit page takes the smaller of width and height, over every page.
  EXPECT_DOUBLE_EQ(PageLayout::fitPageZoom(a4, 1000, 700, 28), 644 / (kA4H * 4 / 3));
  const PageSizes mixed = pagesOf({{kA4W, kA4H}, {1190, 842}});
  // Here the width of the second page decides: 944 / 1586.67 = 0.595, against 1.73 for the height.
  EXPECT_DOUBLE_EQ(PageLayout::fitPageZoom(mixed, 1000, 2000, 28), 944 / (1190 * 4.0 / 3));
  EXPECT_DOUBLE_EQ(PageLayout::fitWidthZoom(mixed, 1000, 28), 944 / (1190 * 4.0 / 3));
}

}  // namespace
}  // namespace folvane::app
