/*
 * Checks how finger and trackpad input becomes a zoom scale with a focal point. Two touch pointers
 * start a pinch, moves change its scale, and the end returns a commit only if the scale changed
 * enough. Nothing is applied to the zoom here: the caller passes the current zoom with each move
 * so that the scale can be limited, and acts on the commit. After the end the scale is 1 again.
 */
#include <gtest/gtest.h>

#include "core/viewer/page_pinch.h"

namespace folvane::app {
namespace {

TEST(PagePinch, SecondFingerStartsAndLiftingTheSecondLastCommits) {
  PagePinch p;
  EXPECT_FALSE(p.pointerDown(1, {100, 100}, true));
  EXPECT_FALSE(p.running());
  EXPECT_TRUE(p.pointerDown(2, {200, 100}, true));
  EXPECT_TRUE(p.running());
  EXPECT_EQ(p.scale(), 1);
  EXPECT_EQ(p.focal().x, 150);
  // The distance grows from 100 to 200, so the scale is 2, and the focal point moves with the
  // midpoint from 150 to 200.
  EXPECT_TRUE(p.pointerMove(2, {300, 100}, 1.0));
  EXPECT_DOUBLE_EQ(p.scale(), 2.0);
  EXPECT_DOUBLE_EQ(p.focal().x, 200);
  const PinchEnd end = p.pointerUp(1);
  EXPECT_TRUE(end.ended);
  ASSERT_TRUE(end.commit.has_value());
  EXPECT_DOUBLE_EQ(end.commit->scale, 2.0);
  EXPECT_DOUBLE_EQ(end.commit->focal.x, 200);
  EXPECT_FALSE(p.running());
  EXPECT_EQ(p.scale(), 1);
}

TEST(PagePinch, ThirdFingerNeitherRestartsNorEnds) {
  PagePinch p;
  p.pointerDown(1, {0, 0}, true);
  p.pointerDown(2, {100, 0}, true);
  p.pointerMove(2, {150, 0}, 1.0);
  EXPECT_FALSE(p.pointerDown(3, {500, 500}, true));
  EXPECT_DOUBLE_EQ(p.scale(), 1.5);
  // Lifting one of three continues with the first two remaining.
  EXPECT_FALSE(p.pointerUp(1).ended);
  EXPECT_TRUE(p.running());
  // The start distance of 100 stays in use for the new pair; taking it afresh would lose the scale
  // reached so far.
  EXPECT_TRUE(p.pointerMove(3, {350, 0}, 1.0));  // pair (2, 3): 200 apart, started 100 apart
  EXPECT_DOUBLE_EQ(p.scale(), 2.0);
  EXPECT_TRUE(p.pointerUp(2).ended);
}

TEST(PagePinch, SmallPinchCommitsNothing) {
  struct Case {
    // Fingers start 100 apart, so the distance reads as a percentage. A change of less than about
    // 1% either way ends the pinch without a commit: 99.05 is dropped, 98.9 is kept.
    double finalDistance;
    bool commits;
  } cases[] = {{100.8, false}, {100.95, false}, {99.05, false}, {101.2, true}, {98.9, true}};
  for (const auto& c : cases) {
    PagePinch p;
    p.pointerDown(1, {0, 0}, true);
    p.pointerDown(2, {100, 0}, true);
    p.pointerMove(2, {c.finalDistance, 0}, 1.0);
    const PinchEnd end = p.pointerUp(2);
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.commit.has_value(), c.commits) << c.finalDistance;
  }
}

TEST(PagePinch, MouseAndPenNeverPinch) {
  PagePinch p;
  EXPECT_FALSE(p.pointerDown(1, {0, 0}, false));
  EXPECT_FALSE(p.pointerDown(2, {100, 0}, false));
  EXPECT_FALSE(p.running());
  EXPECT_FALSE(p.pointerMove(2, {300, 0}, 1.0));
  EXPECT_FALSE(p.pointerUp(2).ended);
}

TEST(PagePinch, ScaleKeepsTheZoomInRange) {
  PagePinch p;
  p.pointerDown(1, {0, 0}, true);
  p.pointerDown(2, {10, 0}, true);
  // The fingers alone would give 1000 / 10 = 100 and then 0.0001; the scale is cut so that zoom ×
  // scale stays between 0.1 and 8.
  p.pointerMove(2, {1000, 0}, 4.0);
  EXPECT_DOUBLE_EQ(p.scale(), 2.0);  // 4 × 2 = 8
  p.pointerMove(2, {0.001, 0}, 4.0);
  EXPECT_DOUBLE_EQ(p.scale(), 0.025);  // 4 × 0.025 = 0.1
}

TEST(PagePinch, FingersOnOneSpotStartFromADistanceOfOne) {
  PagePinch p;
  p.pointerDown(1, {50, 50}, true);
  p.pointerDown(2, {50, 50}, true);
  // The start distance is raised from 0 to 1, which avoids a division by zero: 3 / 1 = 3.
  p.pointerMove(2, {53, 50}, 1.0);
  EXPECT_DOUBLE_EQ(p.scale(), 3.0);
}

TEST(PagePinch, Trackpad) {
  PagePinch p;
  // Too close to 1 to start a pinch, so the gesture is left to scrolling.
  EXPECT_FALSE(p.trackpadUpdate(1.0005, {10, 10}, 1.0));  // a two-finger scroll
  EXPECT_FALSE(p.running());
  EXPECT_TRUE(p.trackpadUpdate(1.2, {10, 20}, 1.0));
  EXPECT_TRUE(p.running());
  EXPECT_DOUBLE_EQ(p.scale(), 1.2);
  EXPECT_TRUE(p.trackpadUpdate(20, {30, 20}, 1.0));
  EXPECT_DOUBLE_EQ(p.scale(), 8.0);
  const PinchEnd end = p.trackpadEnd();
  EXPECT_TRUE(end.ended);
  ASSERT_TRUE(end.commit.has_value());
  EXPECT_DOUBLE_EQ(end.commit->focal.x, 30);
  // The gesture is already over, so a second end reports nothing and cannot commit twice.
  EXPECT_FALSE(p.trackpadEnd().ended);
}

}  // namespace
}  // namespace folvane::app
