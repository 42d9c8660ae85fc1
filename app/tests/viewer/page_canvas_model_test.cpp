/*
 * Drives the canvas model as a page area would, feeding it viewport, scroll, wheel and pointer
 * input and reading back its state and signals. The model does not scroll by itself: it asks for a
 * new offset through jumpRequested or glideRequested, and learns the real offset from onScroll.
 * Pages and viewport have to be set before the layout has a meaningful zoom, which starts out
 * fitted to the width. The last test follows the row model that the canvas keeps around the view.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "core/viewer/page_canvas_model.h"

namespace folvane::app {
namespace {

PageSizes a4(int count) { return PageSizes(count, bridge::PdfPageSize{595, 842}); }

// A canvas laid out in a 1000 × 800 area, as the QML page area reports it.
struct Canvas {
  explicit Canvas(int pages) {
    model.setPages(a4(pages));
    model.onViewport(1000, 800);
  }
  PageCanvasModel model;
};

TEST(PageCanvasModel, ControlWheelZoomsAboutThePointerAndDoesNotScroll) {
  Canvas c(10);
  // Leaves fit-width for a known zoom, so the expected factor below can be compared directly.
  c.model.setZoom(1.0);
  QSignalSpy jumps(&c.model, &PageCanvasModel::jumpRequested);
  QSignalSpy glides(&c.model, &PageCanvasModel::glideRequested);
  EXPECT_TRUE(c.model.scrollEnabled());
  EXPECT_FALSE(c.model.wheel(-100, 200, 300));  // without Control: left to scrolling
  EXPECT_EQ(c.model.zoom(), 1.0);

  c.model.setCtrlDown(true);
  EXPECT_FALSE(c.model.scrollEnabled());
  // Copied, because the wheel call changes the model's layout and the old geometry is needed for
  // the comparison.
  const PageLayout before = *c.model.layout();
  // The pointer is at y = 300 with offset 0, so it is (300 - 28) / 1122.67 = 0.242 down page 0.
  // After zooming by 1.197 the same spot lies at 28 + 325.6, which needs an offset of about 53.6.
  const double pointerPageY = (300 - before.top(0)) / before.height(0);
  ASSERT_TRUE(c.model.wheel(-100, 200, 300));
  EXPECT_NEAR(c.model.zoom(), std::pow(1.0018, 100), 1e-12);
  EXPECT_NEAR(c.model.zoom(), 1.197, 0.001);
  EXPECT_EQ(c.model.fitMode(), FitMode::none);
  ASSERT_EQ(jumps.size(), 1);
  const double v = jumps[0][0].toDouble();
  const PageLayout& after = *c.model.layout();
  EXPECT_NEAR((v + 300 - after.top(0)) / after.height(0), pointerPageY, 1e-9);
  EXPECT_TRUE(glides.isEmpty());

  c.model.setCtrlDown(false);
  EXPECT_TRUE(c.model.scrollEnabled());
  EXPECT_FALSE(c.model.wheel(-100, 200, 300));
}

TEST(PageCanvasModel, WheelDeltasInPixels) {
  // One wheel notch of 120 is 100 pixels, with the sign turned round because offsets grow
  // downwards. A pixel delta other than zero takes precedence over the angle: {120, 30} gives -30,
  // not -100.
  struct Case {
    double angle, pixel, dy;
  } cases[] = {{120, 0, -100}, {-120, 0, 100}, {240, 0, -200}, {120, 30, -30}, {0, -12, 12}};
  for (const auto& c : cases) EXPECT_EQ(PageCanvasModel::wheelPixels(c.angle, c.pixel), c.dy);
}

TEST(PageCanvasModel, GoToPageChangesTheCurrentPageAtOnce) {
  Canvas c(50);
  QSignalSpy glides(&c.model, &PageCanvasModel::glideRequested);
  QSignalSpy jumps(&c.model, &PageCanvasModel::jumpRequested);
  // No onScroll follows these calls, so the current page must come from the request itself. Page 1
  // is about 1354 pixels away, under three area heights (2400), and is glided to.
  c.model.goToPage(1);
  EXPECT_EQ(c.model.currentPage(), 1);
  ASSERT_EQ(glides.size(), 1);
  EXPECT_EQ(glides[0][1].toInt(), 260);
  EXPECT_TRUE(glides[0][2].toBool());
  c.model.goToPage(40);  // far: jumped to
  EXPECT_EQ(c.model.currentPage(), 40);
  EXPECT_EQ(jumps.size(), 1);
  c.model.goToPage(-5, false);
  EXPECT_EQ(c.model.currentPage(), 0);
  EXPECT_EQ(jumps.size(), 2);
}

TEST(PageCanvasModel, ScrollingMovesTheCurrentPageAndTheVisibleSet) {
  Canvas c(10);
  QSignalSpy visible(&c.model, &PageCanvasModel::visiblePagesChanged);
  const PageLayout l = *c.model.layout();
  // Fit-width makes a page about 1336 pixels high, so page 5 fills the 800 pixel view alone. The
  // visible set adds one page before and two after: 4 to 7.
  c.model.onScroll(l.top(5), 0);
  EXPECT_EQ(c.model.currentPage(), 5);
  ASSERT_FALSE(visible.isEmpty());
  EXPECT_EQ(visible.last()[0].toInt(), 4);
  EXPECT_EQ(visible.last()[1].toInt(), 7);
  // A jump past the rows built makes the rows in view at once, and those
  // within one area height of the view just after; far ones never.
  auto* rows = c.model.rows();
  EXPECT_EQ(rows->first(), 5);
  EXPECT_LE(rows->last(), 6);
  // The wider range is built later from the event loop, so the test has to let events run. 800
  // pixels above the view lies in page 4, and 800 below it in page 6.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows->first() <= 4; }, 2000));
  EXPECT_LE(rows->first(), 4);
  EXPECT_GE(rows->last(), 6);
  EXPECT_LT(rows->last() - rows->first(), 6);
}

TEST(PageCanvasModel, ScrollStepsGlideInsideTheColumn) {
  Canvas c(3);
  QSignalSpy glides(&c.model, &PageCanvasModel::glideRequested);
  // No scroll is reported between the two calls, so both start from offset 0. The step up is
  // clamped to 0 but still glides; a page step is 0.9 × 800 = 720.
  c.model.scrollBy(-80);
  c.model.scrollByPage(1);
  ASSERT_EQ(glides.size(), 2);
  EXPECT_EQ(glides[0][0].toDouble(), 0);
  EXPECT_EQ(glides[0][1].toInt(), 120);
  EXPECT_DOUBLE_EQ(glides[1][0].toDouble(), 720);
}

TEST(PageCanvasModel, TouchPinchScalesLiveAndCommitsAtTheEnd) {
  Canvas c(10);
  c.model.setZoom(1.0);
  c.model.pointerPressed(1, 400, 300, true);
  EXPECT_TRUE(c.model.scrollEnabled());
  c.model.pointerPressed(2, 500, 300, true);
  EXPECT_TRUE(c.model.pinching());
  EXPECT_FALSE(c.model.scrollEnabled());
  // The fingers go from 100 to 200 pixels apart, hence a scale of 2. The zoom itself changes only
  // at release, to 1.0 × 2.0.
  c.model.pointerMoved(2, 600, 300);
  EXPECT_DOUBLE_EQ(c.model.pinchScale(), 2.0);
  EXPECT_EQ(c.model.zoom(), 1.0);  // live scaling only
  c.model.pointerReleased(1);
  EXPECT_FALSE(c.model.pinching());
  EXPECT_TRUE(c.model.scrollEnabled());
  EXPECT_DOUBLE_EQ(c.model.zoom(), 2.0);
}

TEST(PageCanvasModel, ResizeInFitWidthKeepsTheViewInsideTheColumn) {
  Canvas c(2);
  ASSERT_EQ(c.model.fitMode(), FitMode::width);
  const PageLayout l = *c.model.layout();
  // The lowest offset of the old column, about 1946. At width 600 the zoom drops to 544 / 793.33 =
  // 0.686 and the column to about 1614 pixels, so the offset has to come back to about 814.
  c.model.onScroll(l.totalHeight() - 800, 0);
  QSignalSpy jumps(&c.model, &PageCanvasModel::jumpRequested);
  c.model.onViewport(600, 800);  // smaller zoom, shorter column
  ASSERT_EQ(jumps.size(), 1);
  EXPECT_DOUBLE_EQ(jumps[0][0].toDouble(), c.model.totalHeight() - 800);
}

TEST(RowRangeModel, MovingTheRangeKeepsRowsThatStay) {
  PageCanvasModel canvas;
  canvas.setPages(a4(100));
  canvas.onViewport(1000, 300);
  RowRangeModel* rows = canvas.rows();
  // Checks that the model's signals and row counts agree during the moves; in Warning mode a
  // mismatch is logged and does not fail the test.
  QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Warning);
  QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
  QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
  QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
  const PageLayout l = *canvas.layout();
  for (int page = 0; page < 20; ++page) canvas.onScroll(l.top(page), 0);
  EXPECT_TRUE(resets.isEmpty());  // small steps only add and drop rows at the ends
  EXPECT_FALSE(removed.isEmpty());
  EXPECT_FALSE(inserted.isEmpty());
  canvas.onScroll(l.top(90), 0);  // a jump far away starts afresh
  EXPECT_EQ(resets.size(), 1);
  // Model row 0 is the first page built, not page 0 of the document, so its data is compared with
  // that page's geometry. PageYRole is 9, half of the 18 pixel gap, as for every page but the
  // first.
  const int first = rows->first();
  EXPECT_EQ(rows->data(rows->index(0), RowRangeModel::IndexRole).toInt(), first);
  EXPECT_DOUBLE_EQ(rows->data(rows->index(0), RowRangeModel::RowTopRole).toDouble(), l.rowTop(first));
  EXPECT_DOUBLE_EQ(rows->data(rows->index(0), PageRowsModel::PageYRole).toDouble(), 9);
}

}  // namespace
}  // namespace folvane::app
