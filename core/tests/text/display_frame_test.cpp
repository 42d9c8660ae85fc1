// The displayed frame: user-space points turned by the page rotation and
// measured as fractions of the displayed page.
#include <gtest/gtest.h>

#include "engine/page_geometry.h"
#include "text/display_frame.h"
#include "text/page_text_reader.h"

namespace folvane::text {
namespace {

TEST(DisplayFrame, PointsLandWhereTheRotatedPageShowsThem) {
  // A landscape crop box not at the origin; at 90 and 270 it shows portrait.
  const PageBox box{20, 30, 800, 600};
  const struct {
    int turns;
    PointF user;
    float fx, fy;
  } cases[] = {
      {0, {20, 630}, 0, 0},            // top-left corner
      {0, {820, 30}, 1, 1},            // bottom-right corner
      {0, {220, 480}, 0.25f, 0.25f},
      {1, {20, 30}, 0, 0},             // the user bottom-left shows top-left
      {1, {820, 630}, 1, 1},
      {1, {220, 480}, 0.75f, 0.25f},   // user x runs down the screen, user y to the right
      {2, {820, 30}, 0, 0},
      {2, {220, 480}, 0.75f, 0.75f},
      {3, {820, 630}, 0, 0},
      {3, {220, 480}, 0.25f, 0.75f},
      {5, {220, 480}, 0.25f, 0.25f},   // out of range counts as unrotated
      {-1, {220, 480}, 0.25f, 0.25f},
  };
  for (const auto& c : cases) {
    const DisplayFrame frame(box, c.turns);
    const PointF shown = frame.to_display(c.user);
    EXPECT_FLOAT_EQ(frame.fraction_x(shown.x), c.fx) << c.turns << " " << c.user.x << "," << c.user.y;
    EXPECT_FLOAT_EQ(frame.fraction_y(shown.y), c.fy) << c.turns << " " << c.user.x << "," << c.user.y;
    const PointF back = frame.to_user(frame.from_fractions(c.fx, c.fy));
    EXPECT_NEAR(back.x, c.user.x, 1e-3) << c.turns;
    EXPECT_NEAR(back.y, c.user.y, 1e-3) << c.turns;
  }
}

TEST(DisplayFrame, WidthAndHeightSwapAtQuarterTurns) {
  const PageBox box{20, 30, 800, 600};
  for (int turns : {0, 1, 2, 3}) {
    const DisplayFrame frame(box, turns);
    const bool swapped = turns % 2 == 1;
    EXPECT_EQ(frame.box().width, swapped ? 600 : 800) << turns;
    EXPECT_EQ(frame.box().height, swapped ? 800 : 600) << turns;
  }
}

TEST(DisplayFrame, MatrixTurnsWithThePage) {
  // Upright text on a page turned a quarter clockwise reads downwards; text
  // turned a quarter counter-clockwise in user space reads upright.
  const DisplayFrame frame({0, 0, 842, 595}, 1);
  const Matrix upright_in_user = frame.to_display(Matrix{1, 0, 0, 1, 100, 200});
  EXPECT_EQ(upright_in_user.a, 0);
  EXPECT_EQ(upright_in_user.b, -1);
  EXPECT_EQ(upright_in_user.d, 0);
  const Matrix upright_on_screen = frame.to_display(Matrix{0, 1, -1, 0, 100, 200});
  EXPECT_EQ(upright_on_screen.a, 1);
  EXPECT_EQ(upright_on_screen.b, 0);
  EXPECT_EQ(upright_on_screen.d, 1);
  const PointF origin = frame.to_display(PointF{100, 200});
  EXPECT_EQ(upright_on_screen.e, origin.x);
  EXPECT_EQ(upright_on_screen.f, origin.y);
}

TEST(DisplayFrame, UnrotatedFrameIsUserSpace) {
  const DisplayFrame frame({10, 10, 0, 490}, 0);
  EXPECT_EQ(frame.box().left, 10);
  EXPECT_EQ(frame.box().width, 0);
  EXPECT_EQ(frame.fraction_x(50), 0) << "no division by a width of 0";
  EXPECT_EQ(frame.object_rect({10, 20, 30, 40}).w, 0);
  const PointF p = frame.to_display(PointF{3.5f, -7});
  EXPECT_EQ(p.x, 3.5f);
  EXPECT_EQ(p.y, -7);
}

TEST(DisplayFrame, RectanglesInFractions) {
  const DisplayFrame frame({0, 0, 200, 100}, 0);
  const bridge::PdfNormRect object = frame.object_rect({20, 50, 60, 90});
  EXPECT_FLOAT_EQ(object.x, 0.1f);
  EXPECT_FLOAT_EQ(object.y, 0.1f);
  EXPECT_FLOAT_EQ(object.w, 0.2f);
  EXPECT_FLOAT_EQ(object.h, 0.4f);
  const bridge::PdfNormRect chars = frame.norm_rect({20, 50, 60, 90});
  EXPECT_FLOAT_EQ(chars.x, object.x);
  EXPECT_FLOAT_EQ(chars.y, object.y);
  EXPECT_FLOAT_EQ(chars.w, object.w);
  EXPECT_FLOAT_EQ(chars.h, object.h);
  // The character form orders the corners itself.
  const bridge::PdfNormRect reversed = frame.norm_rect({60, 90, 20, 50});
  EXPECT_FLOAT_EQ(reversed.x, object.x);
  EXPECT_FLOAT_EQ(reversed.w, object.w);
}

TEST(DisplayFrame, AgreesWithTheEnginesConversion) {
  // The text rules measure in this frame; every other fraction of the core
  // goes through the engine's conversion pair. Both must put a point in the
  // same place.
  for (int rotation : {0, 1, 2, 3}) {
    const engine::PageFrame engine_frame(engine::PageBox{20, 30, 800, 600}, rotation);
    const DisplayFrame frame = display_frame(engine_frame);
    for (const PointF user : {PointF{20, 30}, PointF{820, 630}, PointF{123.5f, 456.25f}, PointF{700, 31}}) {
      const engine::Fraction expected = engine_frame.to_fraction({user.x, user.y});
      const PointF shown = frame.to_display(user);
      EXPECT_NEAR(frame.fraction_x(shown.x), expected.x, 1e-6) << rotation;
      EXPECT_NEAR(frame.fraction_y(shown.y), expected.y, 1e-6) << rotation;
      const engine::PagePoint back = engine_frame.to_point(expected);
      const PointF ours = frame.to_user(frame.from_fractions(expected.x, expected.y));
      EXPECT_NEAR(ours.x, back.x, 1e-3) << rotation;
      EXPECT_NEAR(ours.y, back.y, 1e-3) << rotation;
    }
  }
}

}  // namespace
}  // namespace folvane::text
