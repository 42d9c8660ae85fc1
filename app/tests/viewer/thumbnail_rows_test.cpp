#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/viewer/thumbnail_column_model.h"
#include "core/viewer/thumbnail_rows.h"

namespace folvane::app {
namespace {

TEST(ThumbnailRows, RowHeightsFollowThePageShape) {
  const ThumbnailRows rows({{595, 842}, {842, 595}, {0, 0}});
  EXPECT_NEAR(thumbHeight({595, 842}), 164.2, 0.05);
  EXPECT_NEAR(rows.extent(0), 208.2, 0.05);
  EXPECT_NEAR(thumbHeight({842, 595}), 82.0, 0.05);
  EXPECT_NEAR(rows.extent(1), 126.0, 0.05);
  // A page without a usable size still gets a finite, square thumbnail.
  EXPECT_DOUBLE_EQ(thumbHeight({0, 0}), 116);
  EXPECT_EQ(rows.rowTop(0), 12);
  EXPECT_DOUBLE_EQ(rows.rowTop(1), 12 + rows.extent(0));
  EXPECT_DOUBLE_EQ(rows.totalHeight(), rows.rowTop(2) + rows.extent(2) + 12);
}

TEST(ThumbnailRows, OnlyRowsWithinTwoHundredPixelsAreRendered) {
  const ThumbnailRows rows(PageSizes(500, bridge::PdfPageSize{595, 842}));
  const double e = rows.extent(0);
  // At the top: rows that start within 600 + 200 pixels.
  RowRange top = rows.nearView(0, 600);
  EXPECT_EQ(top.first, 0);
  EXPECT_EQ(top.last, static_cast<int>((800 - 12) / e));
  // Deep in the column: the band reaches 200 pixels both ways.
  const double v = rows.rowTop(250);
  RowRange mid = rows.nearView(v, 600);
  EXPECT_EQ(mid.first, rowAt(rows, v - 200));
  EXPECT_EQ(mid.last, rowAt(rows, v + 800));
  EXPECT_LE(mid.last - mid.first + 1, 7);
  // A row ending exactly at the band's edge still counts.
  const RowRange edge = rows.nearView(rows.rowTop(10) + 200, 100);
  EXPECT_EQ(edge.first, 9);
}

TEST(ThumbnailRows, FollowScrollsOnlyWhenTheRowIsOutOfView) {
  const ThumbnailRows rows(PageSizes(50, bridge::PdfPageSize{595, 842}));
  const double e = rows.extent(0);
  const double view = 700;
  const double maxOffset = rows.totalHeight() - view;
  struct Case {
    const char* name;
    int page;
    double offset;
    std::optional<double> target;
  } cases[] = {
      {"in view: no move", 1, 0, std::nullopt},
      {"below the view: row shows with 12 to spare", 10, 0, rows.rowTop(10) + e - view + 12},
      {"above the view", 2, rows.rowTop(20), rows.rowTop(2) - 12},
      {"first row from below: the padding shows", 0, 3000, 0.0},
      {"last row: clamped to the end", 49, 0, maxOffset},
      {"unknown page", 50, 0, std::nullopt},
      {"negative page", -1, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto t = rows.followTarget(c.page, c.offset, view, maxOffset);
    ASSERT_EQ(t.has_value(), c.target.has_value()) << c.name;
    if (t) {
      EXPECT_NEAR(*t, *c.target, 1e-9) << c.name;
    }
  }
  // A row taller than the view: ending below wins.
  const ThumbnailRows tall({{100, 2000}});
  EXPECT_NEAR(*tall.followTarget(0, 100, 300, 1e6), tall.extent(0) + 12 - 300 + 12, 1e-9);
}

}  // namespace
}  // namespace folvane::app

namespace folvane::app {
namespace {

TEST(ThumbnailColumnModel, FollowsTheCurrentPageAndHandsOnlyNearThumbnailsToTheRenderer) {
  ThumbnailColumnModel column(PageSizes(500, bridge::PdfPageSize{595, 842}));
  QSignalSpy visible(&column, &ThumbnailColumnModel::visiblePagesChanged);
  QSignalSpy glides(&column, &ThumbnailColumnModel::glideRequested);
  column.follow(0);  // not laid out yet: nothing
  EXPECT_TRUE(glides.isEmpty());
  column.onView(0, 700);
  ASSERT_EQ(visible.size(), 1);
  EXPECT_EQ(visible[0][0].toInt(), 0);
  EXPECT_EQ(visible[0][1].toInt(), 4);
  column.follow(2);  // in view
  EXPECT_TRUE(glides.isEmpty());
  column.follow(7);
  ASSERT_EQ(glides.size(), 1);
  const auto& rows = column.geometry();
  EXPECT_DOUBLE_EQ(glides[0][0].toDouble(), rows.rowTop(7) + rows.extent(7) - 700 + 12);
  // A fast scroll through the column asks only for thumbnails near each view.
  for (double v = 0; v < rows.totalHeight(); v += 5000) column.onView(v, 700);
  for (const auto& args : visible) EXPECT_LE(args[1].toInt() - args[0].toInt(), 6);
  EXPECT_NEAR(column.thumbHeight(3), 164.2, 0.05);
  EXPECT_EQ(column.thumbHeight(500), 0);
}

}  // namespace
}  // namespace folvane::app
