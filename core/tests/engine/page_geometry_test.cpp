// The page box rules and the conversion between displayed fractions and
// user-space points, without PDFium.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/page_geometry.h"

namespace folvane::engine {
namespace {

TEST(PageGeometry, BoxesAreNormalised) {
  // Edges may come in either order: 500 to 100 becomes left 100 and width 400. A box of zero width
  // keeps its zero, and choosing a fallback is left to the caller.
  const struct {
    float left, bottom, right, top;
    PageBox want;
  } cases[] = {
      {612, 792, 0, 0, {0, 0, 612, 792}},
      {0, 0, 595, 842, {0, 0, 595, 842}},
      {10, 10, 10, 500, {10, 10, 0, 490}},
      {500, 50, 100, 350, {100, 50, 400, 300}},
      {-20, 30, -50, -10, {-50, -10, 30, 40}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalised_box(c.left, c.bottom, c.right, c.top), c.want) << c.left << " " << c.bottom;
  }
}

TEST(PageGeometry, RotationOutsideZeroToThreeCountsAsZero) {
  for (int r : {0, 1, 2, 3}) EXPECT_EQ(quarter_turns(r), r);
  // The argument counts quarter turns, not degrees, so 90 is out of range and gives 0. Values are
  // not wrapped either: -1 does not become 3.
  for (int r : {-1, 4, 90, 270}) EXPECT_EQ(quarter_turns(r), 0) << r;
}

// A crop box away from the origin: 400 × 300 points from (100, 50).
const PageBox kBox{100, 50, 400, 300};

TEST(PageGeometry, DisplayedCornersForEveryRotation) {
  // Turns run clockwise. After one turn the lower left corner of the box, (100, 50), is shown at
  // the top left, and the shown width is the box height, 300. Seven turns behave like none.
  const struct {
    int turns;
    float width, height;
    PagePoint top_left, bottom_right;  // of the page as shown, in user space
  } cases[] = {
      {0, 400, 300, {100, 350}, {500, 50}},
      {1, 300, 400, {100, 50}, {500, 350}},
      {2, 400, 300, {500, 50}, {100, 350}},
      {3, 300, 400, {500, 350}, {100, 50}},
      {7, 400, 300, {100, 350}, {500, 50}},
  };
  for (const auto& c : cases) {
    const PageFrame frame(kBox, c.turns);
    EXPECT_EQ(frame.display_width(), c.width) << c.turns;
    EXPECT_EQ(frame.display_height(), c.height) << c.turns;
    EXPECT_EQ(frame.to_point({0, 0}), c.top_left) << c.turns;
    EXPECT_EQ(frame.to_point({1, 1}), c.bottom_right) << c.turns;
    EXPECT_EQ(frame.to_fraction(c.top_left), (Fraction{0, 0})) << c.turns;
    EXPECT_EQ(frame.to_fraction(c.bottom_right), (Fraction{1, 1})) << c.turns;
  }
}

TEST(PageGeometry, FractionToPointToFractionRoundTrips) {
  for (int turns = 0; turns < 4; ++turns) {
    const PageFrame frame(kBox, turns);
    // Steps of 0.125 are exact in binary, so fx reaches 1 itself; steps of 0.1 are not, which
    // brings rounding into fy.
    for (float fx = 0; fx <= 1.0f; fx += 0.125f) {
      for (float fy = 0; fy <= 1.0f; fy += 0.1f) {
        const PagePoint p = frame.to_point({fx, fy});
        EXPECT_GE(p.x, 100 - 1e-3);
        EXPECT_LE(p.x, 500 + 1e-3);
        EXPECT_GE(p.y, 50 - 1e-3);
        EXPECT_LE(p.y, 350 + 1e-3);
        const Fraction back = frame.to_fraction(p);
        EXPECT_NEAR(back.x, fx, 1e-5) << turns;
        EXPECT_NEAR(back.y, fy, 1e-5) << turns;
        // Display coordinates start at the top left with y going down, so they are the fractions
        // times the shown size.
        const DisplayPoint shown = frame.display_matrix().apply(p);
        EXPECT_NEAR(shown.x, fx * frame.display_width(), 1e-3) << turns;
        EXPECT_NEAR(shown.y, fy * frame.display_height(), 1e-3) << turns;
        const PagePoint again = frame.from_display(shown);
        EXPECT_NEAR(again.x, p.x, 1e-3) << turns;
        EXPECT_NEAR(again.y, p.y, 1e-3) << turns;
      }
    }
  }
}

TEST(PageGeometry, RectanglesSwapWidthAndHeightOnQuarterTurns) {
  const bridge::PdfNormRect r{0.25f, 0.5f, 0.5f, 0.25f};
  // Expected values are left, bottom, right, top. Without a turn, x runs from 100 + 0.25 * 400 =
  // 200 to 400, and y from 350 - 0.75 * 300 = 125 to 350 - 0.5 * 300 = 200.
  const struct {
    int turns;
    PageRect want;
  } cases[] = {
      {0, {200, 125, 400, 200}},
      {1, {300, 125, 400, 275}},  // 0.5 of 300 shown wide: 150 points high
      {2, {200, 200, 400, 275}},
      {3, {200, 125, 300, 275}},
  };
  for (const auto& c : cases) {
    const PageFrame frame(kBox, c.turns);
    const PageRect points = frame.to_points(r);
    EXPECT_EQ(points, c.want) << c.turns;
    const bridge::PdfNormRect back = frame.to_fractions(points);
    EXPECT_NEAR(back.x, r.x, 1e-6) << c.turns;
    EXPECT_NEAR(back.y, r.y, 1e-6) << c.turns;
    EXPECT_NEAR(back.w, r.w, 1e-6) << c.turns;
    EXPECT_NEAR(back.h, r.h, 1e-6) << c.turns;
  }
}

TEST(PageGeometry, EmptyBoxGivesZeroFractionsNotNaN) {
  // After a quarter turn the shown height is the box width, here 0, so the y fraction would divide
  // by zero. The shown width is 490, which leaves x an ordinary fraction.
  const PageFrame frame(PageBox{10, 10, 0, 490}, 1);
  const Fraction f = frame.to_fraction({10, 200});
  EXPECT_FALSE(std::isnan(f.x));
  EXPECT_FALSE(std::isnan(f.y));
  EXPECT_EQ(f.y, 0.0f);
}

}  // namespace
}  // namespace folvane::engine
