// The marks' painting on a canvas: clipping to the page, empty marks, the
// text under a mark taking the mark's colour, the fill, and the strike line
// on the old side; and tinted boxes while the page's picture is missing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/compare/comparison_highlight_painter.h"

namespace folvane::app {
namespace {

constexpr int kW = 200, kH = 100;

// A white page with a black bar where the "text" is.
QImage pagePicture() {
  QImage image(kW * 2, kH * 2, QImage::Format_ARGB32_Premultiplied);  // twice the canvas: a sharp picture
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(QRect(40, 40, 120, 40), Qt::black);  // canvas (20, 20)–(80, 40)
  return image;
}

QImage paint(const QList<QRectF>& marks, bool oldSide, const QImage& picture) {
  QImage canvas(kW, kH, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::white);
  QPainter p(&canvas);
  ComparisonHighlightPainter::paintMarks(p, QSizeF(kW, kH), marks, oldSide, picture);
  return canvas;
}

bool isWhite(QRgb c) { return qRed(c) > 250 && qGreen(c) > 250 && qBlue(c) > 250; }

TEST(HighlightPainter, TextTakesTheColourAndWhiteIsOnlyTinted) {
  struct Case {
    bool oldSide;
    QRgb colour;
  };
  for (const Case& c : {Case{true, ComparisonHighlightPainter::kRemoved}, Case{false, ComparisonHighlightPainter::kAdded}}) {
    SCOPED_TRACE(c.oldSide ? "old" : "new");
    const QImage canvas = paint({QRectF(0.05, 0.1, 0.5, 0.35)}, c.oldSide, pagePicture());  // (10,10)–(110,45)
    // On the text, away from the strike line: the mark's colour (screen over
    // black gives the colour), slightly lightened by the fill.
    const QRgb text = canvas.pixel(30, 24);
    EXPECT_NEAR(qRed(text), qRed(c.colour), 40);
    EXPECT_NEAR(qGreen(text), qGreen(c.colour), 40);
    EXPECT_NEAR(qBlue(text), qBlue(c.colour), 40);
    // White paper under the mark: a light tint of the colour.
    const QRgb paper = canvas.pixel(100, 14);
    EXPECT_FALSE(isWhite(paper));
    EXPECT_GT(qRed(paper) + qGreen(paper) + qBlue(paper), 600);
    // Outside the mark nothing changes.
    EXPECT_TRUE(isWhite(canvas.pixel(150, 80)));
    // The strike line through the middle (y = 27.5) on the old side only.
    const QRgb middle = canvas.pixel(100, 27);
    if (c.oldSide) {
      EXPECT_NEAR(qRed(middle), qRed(c.colour), 30);
      EXPECT_NEAR(qGreen(middle), qGreen(c.colour), 30);
    } else {
      EXPECT_EQ(middle, paper);
    }
  }
}

TEST(HighlightPainter, MarksAreCutAtThePageAndEmptyOnesDrawNothing) {
  const QImage picture = pagePicture();
  // Past the right and bottom edge: drawn up to the edge.
  QImage canvas = paint({QRectF(QPointF(0.9, 0.9), QPointF(1.5, 1.5))}, false, picture);
  EXPECT_FALSE(isWhite(canvas.pixel(kW - 1, kH - 1)));
  EXPECT_TRUE(isWhite(canvas.pixel(kW - 25, kH - 1)));
  // Zero width, zero height, and wholly outside the page: nothing.
  canvas = paint({QRectF(QPointF(0.3, 0.2), QPointF(0.3, 0.6)), QRectF(QPointF(0.1, 0.5), QPointF(0.8, 0.5)),
                  QRectF(QPointF(1.2, 0.2), QPointF(1.4, 0.4))},
                 true, picture);
  QImage untouched(kW, kH, QImage::Format_ARGB32_Premultiplied);
  untouched.fill(Qt::white);
  EXPECT_EQ(canvas, untouched);
}

TEST(HighlightPainter, WithoutThePictureMarksAreTintedBoxesWithTheStrikeOnTheOldSide) {
  const QImage canvas = paint({QRectF(0.05, 0.1, 0.5, 0.35)}, true, QImage());
  const QRgb box = canvas.pixel(30, 14);
  EXPECT_FALSE(isWhite(box));
  EXPECT_GT(qRed(box), qGreen(box)) << "a red tint";
  const QRgb strike = canvas.pixel(60, 27);
  EXPECT_NEAR(qRed(strike), qRed(ComparisonHighlightPainter::kRemoved), 30);
}

}  // namespace
}  // namespace folvane::app
