/*
 * Checks how the zoom of the page column is chosen, stepped, clamped and kept in step with its
 * layout. The first usable viewport size picks the start zoom and builds the layout; later sizes
 * change the zoom only while a fit mode is on. A zoom change returns the scroll offsets that keep
 * the focal point in place, or nothing when no scrolling is needed. Sizes are in points and drawn
 * at 4/3 pixel per point at zoom 1, which is where the 4 / 3 in the expected values comes from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/viewer/viewer_zoom.h"

namespace folvane::app {
namespace {

PageSizes pages(int count, float w = 595, float h = 842) { return PageSizes(count, bridge::PdfPageSize{w, h}); }

// A zoom very close to a step counts as being on it: 1.004 and 0.995 both go to 1.1 or 0.9, not to
// 1.0. Values between steps go to the neighbours, so 1.3 gives 1.5 or 1.25. Outside the range both
// directions land on the nearest end: 12 gives 8 and 0.05 gives 0.1.
TEST(ZoomSteps, NextStepUpAndDown) {
  struct Case {
    double from, up, down;
  } cases[] = {
      {8.0, 8.0, 6.0},  {0.1, 0.25, 0.1}, {1.3, 1.5, 1.25},  {1.004, 1.1, 0.9}, {1.0, 1.1, 0.9},
      {6.0, 8.0, 5.0},  {0.05, 0.1, 0.1}, {12.0, 8.0, 8.0},  {0.995, 1.1, 0.9}, {0.33, 0.5, 0.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(nextZoomStep(true, c.from), c.up) << c.from;
    EXPECT_DOUBLE_EQ(nextZoomStep(false, c.from), c.down) << c.from;
  }
  // The step below 8 is 6, so there must be no 7 in between.
  EXPECT_EQ(std::count(kZoomSteps.begin(), kZoomSteps.end(), 7.0), 0);
}

// The area widths are worked back from the wanted zoom: a 300 point page is 400 pixels wide at
// zoom 1, so 2.3 * 400 plus two margins of 28 makes 976. In an area of 20 pixels the two narrow
// margins of 10 leave nothing, and the zoom is clamped to 0.1.
TEST(ViewerZoom, StartZoomFollowsFitWidthButNeverAboveOnePointTwoFive) {
  struct Case {
    float pageWidth;
    double areaWidth;
    double zoom;
    FitMode fit;
  } cases[] = {
      // Fit width 2.3: opens at 1.25 with no fit mode.
      {300, 2.3 * 300 * 4 / 3 + 56, 1.25, FitMode::none},
      // Fit width 0.8: opens at 0.8 following the width.
      {595, 0.8 * 595 * 4 / 3 + 56, 0.8, FitMode::width},
      // Exactly 1.25 keeps the fit mode.
      {595, 1.25 * 595 * 4 / 3 + 56, 1.25, FitMode::width},
      // Too narrow for any page: the zoom range's lower end, still fitting.
      {595, 20, 0.1, FitMode::width},
  };
  for (const auto& c : cases) {
    ViewerZoom z(pages(3, c.pageWidth, 842));
    // No layout exists before the first size, so callers have to allow for null until then.
    EXPECT_EQ(z.layout(), nullptr);
    ASSERT_TRUE(z.onViewport(c.areaWidth, 700));
    EXPECT_NEAR(z.zoom(), c.zoom, 1e-9) << c.pageWidth << " in " << c.areaWidth;
    EXPECT_EQ(z.fit(), c.fit) << c.pageWidth << " in " << c.areaWidth;
    ASSERT_NE(z.layout(), nullptr);
    EXPECT_EQ(z.layout()->zoom(), z.zoom());
  }
}

TEST(ViewerZoom, ResizeFollowsTheFitModeOnly) {
  // Small page: 1.25 without fit; widening the window keeps 1.25.
  ViewerZoom small(pages(2, 300, 400));
  small.onViewport(1200, 800);
  small.onViewport(1600, 800);
  // Fit width would be (1600 - 56) / 400 = 3.86 here, but the capped start left the fit mode off,
  // so only the layout's viewport width follows the resize.
  EXPECT_DOUBLE_EQ(small.zoom(), 1.25);
  EXPECT_EQ(small.layout()->viewportWidth(), 1600);

  // Large page: follows the width on every resize.
  ViewerZoom large(pages(2, 1190, 1684));
  large.onViewport(1000, 800);
  EXPECT_EQ(large.fit(), FitMode::width);
  large.onViewport(1500, 800);
  // 1444 pixels of room over a page of 1586.67 pixels gives about 0.91.
  EXPECT_DOUBLE_EQ(large.zoom(), (1500 - 56) / (1190 * 4.0 / 3));
  // Below 600 pixels the margin is 10.
  large.onViewport(500, 800);
  EXPECT_DOUBLE_EQ(large.zoom(), (500 - 20) / (1190 * 4.0 / 3));
  EXPECT_EQ(large.layout()->margin(), 10);

  // Fit page follows the height too.
  ViewerZoom page(pages(2, 1190, 1684));
  page.onViewport(1000, 800);
  page.fitPage({});
  page.onViewport(1000, 600);
  // The height is the tighter side: 544 / 2245.33 is about 0.242, while the width alone would
  // allow about 0.595.
  EXPECT_DOUBLE_EQ(page.zoom(), (600 - 56) / (1684 * 4.0 / 3));

  // The same size twice changes nothing.
  EXPECT_FALSE(page.onViewport(1000, 600));
}

TEST(ViewerZoom, FirstZeroSizeChoosesNothing) {
  ViewerZoom z(pages(1));
  // A zero size is refused rather than clamped to the lowest zoom, so the viewer does not count as
  // ready on a size that shows nothing.
  EXPECT_FALSE(z.onViewport(0, 0));
  EXPECT_FALSE(z.ready());
  EXPECT_EQ(z.layout(), nullptr);
}

TEST(ViewerZoom, SetZoomClampsAndSetsFitNone) {
  struct Case {
    double value, zoom;
  } cases[] = {{12, 8.0}, {0.01, 0.1}, {2.5, 2.5}, {-3, 0.1}, {INFINITY, 8.0}};
  for (const auto& c : cases) {
    ViewerZoom z(pages(5));
    z.onViewport(1000, 800);
    z.setZoom(c.value, FitMode::none, std::nullopt, {});
    EXPECT_DOUBLE_EQ(z.zoom(), c.zoom) << c.value;
    EXPECT_EQ(z.fit(), FitMode::none);
  }
  ViewerZoom z(pages(5));
  z.onViewport(1000, 800);
  const double before = z.zoom();
  // NaN fails every comparison, so clamping cannot bring it into the range; the call has to leave
  // the zoom untouched instead.
  EXPECT_FALSE(z.setZoom(NAN, FitMode::none, std::nullopt, {}).has_value());
  EXPECT_EQ(z.zoom(), before);
}

TEST(ViewerZoom, BeforeTheFirstSizeOnlyTheFitModeIsRecorded) {
  ViewerZoom z(pages(3));
  EXPECT_FALSE(z.setZoom(3, FitMode::page, std::nullopt, {}).has_value());
  // The requested 3 is not kept: without a viewport the zoom stays at its initial 1 and just the
  // mode is stored.
  EXPECT_EQ(z.zoom(), 1);
  EXPECT_EQ(z.fit(), FitMode::page);
}

TEST(ViewerZoom, TinyChangeOnlySwitchesTheFitMode) {
  ViewerZoom z(pages(3));
  z.onViewport(1000, 800);  // fit width 1.19, mode width
  z.zoomIn({});
  z.zoomOut({});
  ASSERT_EQ(z.fit(), FitMode::none);
  const double at = z.zoom();
  const auto* layout = z.layout();
  // A difference of 0.00005 is too small to lay out again: the same layout object stays, so
  // pointers to it remain valid, and there is no scroll target. The mode is still taken over.
  EXPECT_FALSE(z.setZoom(at + 0.00005, FitMode::width, std::nullopt, {100, 0}).has_value());
  EXPECT_EQ(z.fit(), FitMode::width);
  EXPECT_EQ(z.zoom(), at);
  EXPECT_EQ(z.layout(), layout);

  // fitWidth when the zoom already is the fit-width zoom switches the mode.
  ViewerZoom w(pages(3, 300, 400));
  w.onViewport(1000, 800);
  // The page opened at the 1.25 cap; this puts it on its fit-width zoom of 944 / 400 = 2.36 with
  // the mode still off.
  w.setZoom(w.fitZoomFor(FitMode::width), FitMode::none, std::nullopt, {});
  ASSERT_EQ(w.fit(), FitMode::none);
  EXPECT_FALSE(w.fitWidth({}).has_value());
  EXPECT_EQ(w.fit(), FitMode::width);
}

// The point of the page under the focal stays under it after the zoom.
TEST(ViewerZoom, FocalPointStaysInPlace) {
  struct Case {
    double from, to;
    AreaPoint focal;
    ScrollOffsets scroll;
  } cases[] = {
      {1.0, 2.0, {300, 200}, {3000, 0}},
      {1.0, 0.5, {500, 700}, {10000, 0}},
      {2.0, 4.0, {100, 50}, {2500, 400}},
      {4.0, 1.0, {700, 300}, {1234, 900}},
      {1.5, 1.75, {0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    ViewerZoom z(pages(40));
    z.onViewport(1000, 800);
    z.setZoom(c.from, FitMode::none, std::nullopt, {});
    // Copied by value, because setZoom() replaces the layout and the old positions are needed for
    // the comparison.
    const PageLayout old = *z.layout();
    const int p = old.pageAt(c.scroll.vertical + c.focal.y);
    const double fy = (c.scroll.vertical + c.focal.y - old.top(p)) / old.height(p);
    // Sideways the point is measured in points from the middle of the content, since the column is
    // centred and its margins do not scale. In content 1000 wide, x 300 at zoom 1 is 200 pixels
    // left of the middle, or 150 points; at zoom 2 it has to be 400 pixels left.
    const double fxPoints = (c.scroll.horizontal + c.focal.x - old.contentWidth() / 2) / (c.from * 4 / 3);

    const auto target = z.setZoom(c.to, FitMode::none, c.focal, c.scroll);
    ASSERT_TRUE(target.has_value());
    const PageLayout& now = *z.layout();
    EXPECT_EQ(now.zoom(), c.to);
    EXPECT_EQ(now.pageAt(target->vertical + c.focal.y), p) << c.from << "->" << c.to;
    EXPECT_NEAR((target->vertical + c.focal.y - now.top(p)) / now.height(p), fy, 1e-9);
    EXPECT_NEAR((target->horizontal + c.focal.x - now.contentWidth() / 2) / (c.to * 4 / 3), fxPoints, 1e-9);
  }
}

TEST(ViewerZoom, FocalInAGapIsHeldWithinItsLimits) {
  ViewerZoom z(pages(3));
  z.onViewport(1000, 800);
  z.setZoom(1.0, FitMode::none, std::nullopt, {});
  // Far below the last page: the fraction is held at 1.2 of the page height.
  const auto t = z.setZoom(2.0, FitMode::none, AreaPoint{500, 0}, {1e6, 0});
  ASSERT_TRUE(t.has_value());
  const PageLayout& l = *z.layout();
  EXPECT_NEAR(t->vertical, l.top(2) + 1.2 * l.height(2), 1e-6);
}

TEST(ViewerZoom, DefaultFocalIsTheAreaCentre) {
  ViewerZoom a(pages(10));
  ViewerZoom b(pages(10));
  for (ViewerZoom* z : {&a, &b}) {
    z->onViewport(1000, 800);
    z->setZoom(1.0, FitMode::none, std::nullopt, {});
  }
  // Two equal zooms are needed because each call changes its own. The step up from 1.0 is 1.1, and
  // half of 1000 by 800 is the focal {500, 400}.
  EXPECT_EQ(a.zoomIn({2000, 50}), b.setZoom(1.1, FitMode::none, AreaPoint{500, 400}, {2000, 50}));
}

TEST(ViewerZoom, PageReorderKeepsTheZoomAndMakesANewLayout) {
  ViewerZoom z(pages(2));
  z.onViewport(1000, 800);
  z.setZoom(2.0, FitMode::none, std::nullopt, {});
  // The sizes swap places, so page 0 becomes the 842 point wide one and the old layout no longer
  // fits.
  z.setPages({{842, 595}, {595, 842}});
  ASSERT_NE(z.layout(), nullptr);
  EXPECT_EQ(z.layout()->zoom(), 2.0);
  EXPECT_DOUBLE_EQ(z.layout()->width(0), 842 * 2 * 4.0 / 3);
}

}  // namespace
}  // namespace folvane::app
