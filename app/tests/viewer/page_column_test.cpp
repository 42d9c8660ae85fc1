/*
 * Checks the free functions that turn a page layout and a scroll offset into the pages to show,
 * the current page, the rows to build and the offsets to scroll to. They keep no state: each
 * result follows from the layout and the numbers passed in. Offsets are in pixels from the top of
 * the column, and results are clipped to the pages and the scroll range that exist.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/viewer/page_column.h"

namespace folvane::app {
namespace {

// At zoom 1 a page is 842 × 4 / 3 = 1122.67 pixels high, and with the gap of 18 pages repeat every
// 1140.67.
PageLayout column(int count, double zoom = 1.0, double width = 1000) {
  return PageLayout(PageSizes(count, bridge::PdfPageSize{595, 842}), zoom, width, 28, 18);
}

TEST(PageColumn, VisibleSetIsOneBeforeAndTwoAfterTheView) {
  const PageLayout ten = column(10);
  const PageLayout one = column(1);
  // A view of h + 100 ends at 1222.67, past the top of page 1 at 1168.67. Two pages are then in
  // view, and two more after them give 3 as the last.
  const double h = ten.height(0);  // 1122.7
  struct Case {
    const char* name;
    const PageLayout& layout;
    double offset, area;
    RowRange expected;
  } cases[] = {
      {"one page at the top", one, 0, 800, {0, 0}},
      {"one page scrolled far", one, 5000, 800, {0, 0}},
      {"ten pages at the top, pages 0 and 1 in view", ten, 0, h + 100, {0, 3}},
      {"ten pages, page 4 alone in view", ten, ten.top(4), 500, {3, 6}},
      {"ten pages at the end", ten, ten.totalHeight() - 800, 800, {8, 9}},
      {"view taller than the column", ten, 0, 1e6, {0, 9}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visiblePages(c.layout, c.offset, c.area), c.expected) << c.name;
  }
  EXPECT_TRUE(visiblePages(column(0), 0, 800).empty());
}

TEST(PageColumn, CurrentPageSwitchesWhenTheRowBoundaryPassesOneThird) {
  const PageLayout l = column(10);
  const double area = 900;
  const double boundary = l.rowTop(3);  // half-way through the gap above page 3
  EXPECT_EQ(currentPageAt(l, 0, area), 0);
  // The probe line is at offset + 300. Exactly on the boundary it already counts as page 3; 0.01
  // higher it is still page 2.
  EXPECT_EQ(currentPageAt(l, boundary - area / 3, area), 3);
  EXPECT_EQ(currentPageAt(l, boundary - area / 3 - 0.01, area), 2);
  // Page 3 reaching the top of the area is long after the switch.
  EXPECT_EQ(currentPageAt(l, l.top(3) - 1, area), 3);
}

TEST(PageColumn, BuiltRowsReachOneAreaHeightBeyondTheView) {
  const PageLayout l = column(100, 0.5);  // rows of about 570 pixels
  const RowRange rows = builtRows(l, l.rowTop(50), 600);
  // The band runs from one area height above the offset to one below the view's end: 600 + 600 =
  // 1200.
  EXPECT_EQ(rows.first, l.pageAt(l.rowTop(50) - 600));
  EXPECT_EQ(rows.last, l.pageAt(l.rowTop(50) + 1200));
  EXPECT_LT(rows.last - rows.first, 6);
}

TEST(PageColumn, GoToPageTargets) {
  // A target is the page's top less the margin of 28, held between 0 and maxOffset. It is animated
  // only if asked for and nearer than three area heights, 2400 here: page 10 is 11406.67 away and
  // is jumped to, while the last case starts 2399 away.
  const PageLayout l = column(20);
  const double area = 800;
  const double maxOffset = l.totalHeight() - area;
  struct Case {
    const char* name;
    int page;
    bool animate;
    double from;
    PageJump expected;
  } cases[] = {
      {"below the first page clamps to it", -5, true, 0, {0, 0, true}},
      {"beyond the last page goes to the last", 30, true, maxOffset, {19, std::min(l.top(19) - 28, maxOffset), true}},
      {"past the end of the column clamps", 19, false, 0, {19, std::min(l.top(19) - 28, maxOffset), false}},
      {"near: animated", 1, true, 0, {1, l.top(1) - 28, true}},
      {"near but not asked to animate", 1, false, 0, {1, l.top(1) - 28, false}},
      {"three area heights away: a jump", 10, true, 0, {10, l.top(10) - 28, false}},
      {"just under three heights: animated", 2, true, l.top(2) - 28 - 3 * area + 1, {2, l.top(2) - 28, true}},
  };
  for (const auto& c : cases) {
    const auto jump = goToPageTarget(l, c.page, c.animate, c.from, maxOffset, 1000, area);
    ASSERT_TRUE(jump.has_value()) << c.name;
    EXPECT_EQ(*jump, c.expected) << c.name;
  }
  // A narrow area keeps a top margin of 10.
  const PageLayout narrow(PageSizes(3, bridge::PdfPageSize{595, 842}), 0.5, 500, 10, 10);
  // A maxOffset of 1e6 keeps the clamp out of play, so only the margin shows.
  EXPECT_EQ(goToPageTarget(narrow, 2, true, 0, 1e6, 500, 800)->offset, narrow.top(2) - 10);
  EXPECT_FALSE(goToPageTarget(column(0), 3, true, 0, 0, 1000, 800).has_value());
}

TEST(PageColumn, ScrollStepsStayInsideTheColumn) {
  // When the column is shorter than the area the maximum is negative, and the lower bound of 0
  // wins: {0, 720, -5} gives 0, not -5.
  struct Case {
    double offset, dy, max, expected;
  } cases[] = {{0, -80, 1000, 0}, {100, 80, 1000, 180}, {990, 80, 1000, 1000}, {0, 720, -5, 0}};
  for (const auto& c : cases) EXPECT_EQ(scrollByTarget(c.offset, c.dy, c.max), c.expected);
}

}  // namespace
}  // namespace folvane::app
