// The mark's size and the walk of the dashed outline.
#include <QPainterPathStroker>
#include <gtest/gtest.h>

#include "core/shapes/pdf_mark_item.h"
#include "core/shapes/pdf_mark_path.h"
#include "core/shapes/rounded_contour.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// Checks drawing geometry against numbers worked out by hand: the size and letter bounds of a
// mark, and a dashed outline around a rounded box. For the outline, dashStretches() cuts a length
// into from-to pairs, RoundedContour turns a distance along the edge into a point or a piece of
// path, and dashedOutline() gives the finished path with one sub-path for each dash.
TEST(PdfMark, TheBoxIsFourteenThirteenthsOfTheHeightWide) {
  struct Case {
    qreal size, width;
  };
  for (const Case c : {Case{18, 18.0 * 14 / 13}, Case{26, 28}, Case{13, 14}}) {
    PdfMarkItem mark;
    mark.setSize(c.size);
    EXPECT_NEAR(mark.implicitWidth(), c.width, 1e-9) << c.size;
    EXPECT_DOUBLE_EQ(mark.implicitHeight(), c.size);
  }
  EXPECT_NEAR(pdfMarkSize(18).width(), 19.3846, 1e-4);
}

TEST(PdfMark, TheLetterStaysInTheDesignSpaceAndReachesTheBowlsRightEdge) {
  const QRectF bounds = pdfMarkLetter().boundingRect();
  EXPECT_NEAR(bounds.left(), 80, 1e-6);
  EXPECT_NEAR(bounds.right(), 288, 1e-6);
  EXPECT_NEAR(bounds.top(), 37, 1e-6);
  EXPECT_NEAR(bounds.bottom(), 260, 1e-6);
}

// Dashes start at multiples of dash plus gap, here 0, 13, 26 and so on, as long as the start lies
// before the end. Length 100 gives eight, the last from 91 to 98; length 91 gives seven, since the
// eighth would start at 91 itself.
TEST(DashWalk, DashesStartEveryDashPlusGapAndTheLastIsCutAtTheEnd) {
  struct Case {
    qreal length, dash, gap;
    int count;
    qreal lastFrom, lastTo;
  };
  const Case cases[] = {
      {100, 7, 6, 8, 91, 98},  // last starts before the end and fits
      {95, 7, 6, 8, 91, 95},   // last would run past the end: cut
      {91, 7, 6, 7, 78, 85},   // a dash starting exactly at the end is not drawn
      {10, 20, 5, 1, 0, 10},
  };
  for (const Case& c : cases) {
    const auto stretches = dashStretches(c.length, c.dash, c.gap);
    ASSERT_EQ(stretches.size(), c.count) << c.length;
    EXPECT_DOUBLE_EQ(stretches.back().first, c.lastFrom) << c.length;
    EXPECT_DOUBLE_EQ(stretches.back().second, c.lastTo) << c.length;
  }
  EXPECT_TRUE(dashStretches(100, 0, 5).isEmpty());  // no endless walk
}

// Distance 0 is where the top edge begins after the top-left corner, and the walk goes clockwise.
// The top edge is 200 - 2 * 20 = 160 long and a corner arc 10 * pi, about 31.4.
TEST(DashWalk, TheContourOfARoundedRectangleHasItsLengthAndIsWalkedPieceByPiece) {
  const RoundedContour contour(QRectF(0, 0, 200, 100), 20);
  EXPECT_NEAR(contour.length(), 2 * 160 + 2 * 60 + 2 * M_PI * 20, 1e-9);
  EXPECT_EQ(contour.pointAt(0), QPointF(20, 0));
  EXPECT_EQ(contour.pointAt(160), QPointF(180, 0));
  const QPointF corner = contour.pointAt(160 + M_PI * 5);  // halfway round the top-right corner
  EXPECT_NEAR(corner.x(), 180 + 20 * std::cos(M_PI / 4), 1e-9);
  EXPECT_NEAR(corner.y(), 20 - 20 * std::sin(M_PI / 4), 1e-9);
  EXPECT_EQ(contour.pointAt(160 + M_PI * 10), QPointF(200, 20));
  QPainterPath piece;
  // The piece crosses a join: the last 10 of the top edge, then the whole corner arc.
  contour.appendPiece(piece, 150, 150 + M_PI * 10 + 10);
  EXPECT_NEAR(piece.length(), M_PI * 10 + 10, 0.05);
}

// A stroke is painted half on each side of its path, so the path has to lie half a stroke inside
// the box: 1 for width 2 and 0.7 for 1.4. Flat caps keep the dash ends from adding to the painted
// bounds.
TEST(DashWalk, TheStrokeLiesInsideTheBoxAndTouchesItsEdges) {
  for (const qreal stroke : {2.0, 1.4}) {
    const QPainterPath outline = dashedOutline(QSizeF(300, 120), 20, 7, 6, stroke);
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::FlatCap);
    const QRectF painted = stroker.createStroke(outline).boundingRect();
    EXPECT_NEAR(painted.left(), 0, 0.01) << stroke;
    EXPECT_NEAR(painted.top(), 0, 0.01) << stroke;
    EXPECT_NEAR(painted.right(), 300, 0.01) << stroke;
    EXPECT_NEAR(painted.bottom(), 120, 0.01) << stroke;
  }
}

TEST(DashWalk, EachDashIsItsOwnSubPath) {
  const QPainterPath outline = dashedOutline(QSizeF(100, 60), 10, 7, 6, 2);
  // The same contour as the outline's: inset by 1, half the stroke of 2. Its length is 232 + 20 *
  // pi, about 294.8, which gives 23 dashes at steps of 13.
  const RoundedContour contour(QRectF(1, 1, 98, 58), 10);
  int moves = 0;
  for (int i = 0; i < outline.elementCount(); ++i) moves += outline.elementAt(i).isMoveTo();
  EXPECT_EQ(moves, dashStretches(contour.length(), 7, 6).size());
}

}  // namespace
}  // namespace folvane::app
