// Strokes paired into points and smoothed through their midpoints.
#include <gtest/gtest.h>

#include "edit/colour.h"
#include "edit/ink_path.h"

namespace folvane::edit {
namespace {

TEST(InkPoints, ValuesArePairedAndAnOddLastValueIsDropped) {
  const struct {
    std::vector<float> values;
    std::vector<InkPoint> points;
  } cases[] = {
      {{}, {}},
      {{0.5f}, {}},
      {{0.1f, 0.2f}, {{0.1f, 0.2f}}},
      {{0.1f, 0.2f, 0.3f}, {{0.1f, 0.2f}}},
      {{0, 0, 1, 1, 2}, {{0, 0}, {1, 1}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stroke_points(bridge::PdfInkStroke{c.values}), c.points) << ::testing::PrintToString(c.values);
  }
}

TEST(InkSegments, DotLineAndCurvesThroughMidpoints) {
  // One point: a 0.01-point line that round caps turn into a dot.
  EXPECT_EQ(smoothed_segments({{10, 20}}), (std::vector<InkSegment>{{false, {}, {}, {10.01f, 20}}}));
  EXPECT_EQ(smoothed_segments({{0, 0}, {30, 0}}), (std::vector<InkSegment>{{false, {}, {}, {30, 0}}}));
  EXPECT_TRUE(smoothed_segments({}).empty());

  // Three points: one curve from P0 to the midpoint of P1 and P2 with P1 as
  // its quadratic control, then a line to P2.
  const auto three = smoothed_segments({{0, 0}, {30, 30}, {60, 0}});
  ASSERT_EQ(three.size(), 2u);
  EXPECT_TRUE(three[0].curve);
  EXPECT_FLOAT_EQ(three[0].c1.x, 20);  // P0 + 2/3 (P1 - P0)
  EXPECT_FLOAT_EQ(three[0].c1.y, 20);
  EXPECT_FLOAT_EQ(three[0].c2.x, 35);  // M + 2/3 (P1 - M), M = (45, 15)
  EXPECT_FLOAT_EQ(three[0].c2.y, 25);
  EXPECT_EQ(three[0].to, (InkPoint{45, 15}));
  EXPECT_EQ(three[1], (InkSegment{false, {}, {}, {60, 0}}));

  // n points: n - 2 curves, each ending where the next begins, then the line.
  const auto five = smoothed_segments({{0, 0}, {10, 10}, {20, 0}, {30, 10}, {40, 0}});
  ASSERT_EQ(five.size(), 4u);
  EXPECT_EQ(five[0].to, (InkPoint{15, 5}));
  EXPECT_EQ(five[1].to, (InkPoint{25, 5}));
  EXPECT_EQ(five[2].to, (InkPoint{35, 5}));
  EXPECT_EQ(five[3], (InkSegment{false, {}, {}, {40, 0}}));
}

TEST(InkWidth, WidthIsAFractionOfTheRectangleWithAFloor) {
  EXPECT_FLOAT_EQ(ink_line_width(0.01f, 300), 3);  // rect (0.5, 0.5, 0.5, 0.5) on a 600-point page
  EXPECT_FLOAT_EQ(ink_line_width(0, 300), 0.2f);
  EXPECT_FLOAT_EQ(ink_line_width(0.0001f, 300), 0.2f);
  EXPECT_FLOAT_EQ(ink_line_width(-1, 300), 0.2f);
}

TEST(Colour, BridgeColourSplitsIntoRedGreenBlueAlpha) {
  EXPECT_EQ(colour_bytes(0x80FF0000u), (Rgba8{255, 0, 0, 128}));
  EXPECT_EQ(colour_bytes(0xFF123456u), (Rgba8{0x12, 0x34, 0x56, 255}));
  EXPECT_EQ(colour_bytes(0x00000000u), (Rgba8{0, 0, 0, 0}));
}

}  // namespace
}  // namespace folvane::edit
