// Block placement: line starts and baselines, line height, width and size.
#include <gtest/gtest.h>

#include "text/block_placement.h"
#include "text_fixtures.h"

namespace folvane::text {
namespace {

using test::line_object;
using test::text_object;
using test::translate;
using test::turned;

// An unrotated page of 595 by 842 points. Line origins come back as fractions of these sizes, with
// y measured from the top.
const DisplayFrame kA4({0, 0, 595, 842}, 0);

// Reports a refusal as a failure but returns an empty placement, so the calling test goes on and
// has to check sizes before indexing.
BlockPlacement placed(const PlacementResult& r) {
  if (!r) ADD_FAILURE() << r.error().message();
  return r ? *r : BlockPlacement{};
}

std::string error_of(const PlacementResult& r) { return r ? "" : r.error().message(); }

// Objects get the indices 0, 1, 2 in the order given. They run from x 72 to 472, which gives the
// width of 400 expected below.
std::vector<TextObjectFacts> lines_at(std::initializer_list<float> baselines, float size = 12) {
  std::vector<TextObjectFacts> objects;
  for (float b : baselines) {
    objects.push_back(line_object(static_cast<std::uint32_t>(objects.size()), "Some text", 72, b, 472, size));
  }
  return objects;
}

TEST(BlockPlacement, ThreeLines) {
  const BlockPlacement p = placed(place_block(lines_at({700, 686, 672}), kA4, {0, 1, 2}));
  EXPECT_FLOAT_EQ(p.line_height, 14);
  ASSERT_EQ(p.line_origins.size(), 3u);
  // Each is 1 - baseline / 842: for 700 this is 1 - 0.83135 = 0.16865.
  const float baselines[] = {0.16865f, 0.18527f, 0.20190f};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(p.line_origins[i].x, 72.0f / 595);
    EXPECT_NEAR(p.line_origins[i].y, baselines[i], 5e-6) << i;
  }
  EXPECT_FLOAT_EQ(p.width, 400);
  EXPECT_FLOAT_EQ(p.font_size, 12);
}

TEST(BlockPlacement, LineHeightIsTheUpperMedianGap) {
  // The gaps are sorted and the one at index count / 2 is taken. Gaps 14, 14 and 30 give index 1,
  // which is 14, so one wide gap does not stretch the block.
  const struct {
    std::initializer_list<float> baselines;
    float line_height;
  } cases[] = {
      {{700, 686, 672, 642}, 14},
      {{700, 684}, 16},
      {{700, 690, 670, 640, 600}, 30},  // gaps 10, 20, 30, 40: index 2
  };
  for (const auto& c : cases) {
    std::vector<std::uint32_t> all;
    for (std::uint32_t i = 0; i < c.baselines.size(); ++i) all.push_back(i);
    EXPECT_FLOAT_EQ(placed(place_block(lines_at(c.baselines), kA4, all)).line_height, c.line_height);
  }
}

TEST(BlockPlacement, SingleLineFindsTheNextLineBelow) {
  // A line below sets the height only if it starts at nearly the same x, is about as large, and is
  // neither too near nor too far. Otherwise the height is 1.2 times the size: 1.2 × 12 = 14.4.
  const struct {
    const char* what;
    float dx, dy, size;
    float line_height;
  } cases[] = {
      {"14 below, 1 to the right", 1, -14, 12, 14},
      {"5 to the right", 5, -14, 12, 14.4f},
      {"40 below", 1, -40, 12, 14.4f},
      {"in 9-point text", 1, -14, 9, 14.4f},
      {"in 12.5-point text", 1, -14, 12.5f, 14},
      {"9.6 below is too near", 0, -9.6f, 12, 14.4f},
      {"above", 0, 14, 12, 14.4f},
  };
  for (const auto& c : cases) {
    // Object 1 is not requested below; it is found among the other objects of the page.
    const std::vector<TextObjectFacts> objects = {line_object(0, "Single", 72, 700, 300, 12),
                                                  line_object(1, "next", 72 + c.dx, 700 + c.dy, 300, c.size)};
    EXPECT_FLOAT_EQ(placed(place_block(objects, kA4, {0})).line_height, c.line_height) << c.what;
  }
}

TEST(BlockPlacement, NearestOfSeveralNextLines) {
  // The farther line is listed first, so the order of the objects cannot decide: 700 - 685 = 15
  // wins over 700 - 672 = 28.
  const std::vector<TextObjectFacts> objects = {line_object(0, "Single", 72, 700, 300, 12),
                                                line_object(1, "far", 72, 672, 300, 12),
                                                line_object(2, "near", 72, 685, 300, 12)};
  EXPECT_FLOAT_EQ(placed(place_block(objects, kA4, {0})).line_height, 15);
}

TEST(NextLineOffset, PointsDownTheObjectsYAxis) {
  const std::vector<TextObjectFacts> objects = {line_object(0, "a", 72, 700, 100, 12),
                                                line_object(1, "b", 72, 686, 100, 12)};
  const PointF step = next_line_offset(objects, kA4, 0, Matrix{1, 0, 0, 1, 72, 700}, 12);
  EXPECT_FLOAT_EQ(step.x, 0);
  EXPECT_FLOAT_EQ(step.y, -14);
  // No line lies below this origin. The scale of 2 must not enter the step: 1.2 × 6 = 7.2, not
  // 14.4.
  const PointF alone = next_line_offset(objects, kA4, 0, Matrix{2, 0, 0, 2, 300, 300}, 6);
  EXPECT_FLOAT_EQ(alone.y, -7.2f) << "the axes are normalised; 1.2 × size without a next line";
}

TEST(BlockPlacement, RequestedObjects) {
  const auto objects = lines_at({700, 686});
  EXPECT_EQ(placed(place_block(objects, kA4, {1, 0, 1, 0})).line_origins.size(), 2u) << "repeats count once";
  EXPECT_EQ(placed(place_block(objects, kA4, {9, 1, 7})).line_origins.size(), 1u) << "gone objects are dropped";
  // An empty request and one whose objects are all gone end in the same refusal, since neither
  // leaves a line to place.
  for (const auto& indices : {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{2, 5}}) {
    EXPECT_EQ(error_of(place_block(objects, kA4, indices)), "PDF-fout: tekstobjecten niet (meer) gevonden");
  }
}

TEST(BlockPlacement, OnlyHorizontalLeftToRightText) {
  // The limit lies between 0.5 and 1 degree. Scaling along x leaves the baseline level, so it does
  // not count as rotation.
  const struct {
    const char* what;
    Matrix m;
    bool laid_out;
  } cases[] = {
      {"0.5 degrees", turned(0.5f, 72, 700), true},
      {"1 degree", turned(1, 72, 700), false},
      {"vertical", turned(90, 72, 700), false},
      {"upside down", turned(180, 72, 700), false},
      {"horizontally scaled", Matrix{0.8f, 0, 0, 1, 72, 700}, true},
  };
  for (const auto& c : cases) {
    const auto result = place_block({text_object(0, "Text", c.m, 12, 100)}, kA4, {0});
    EXPECT_EQ(error_of(result), c.laid_out ? "" : "PDF-fout: ROTATED: gedraaide tekst") << c.what;
  }
}

TEST(BlockPlacement, WhiteSpaceOnlyBlockIsOneLine) {
  const std::vector<TextObjectFacts> objects = {line_object(0, "  ", 72, 700, 100, 12),
                                                line_object(1, " ", 72, 686, 100, 12)};
  // Neither object has visible text, so a single origin is left, that of the line at 686. The line
  // at 700 is above it and cannot set the height, which falls back to 1.2 × 12.
  const BlockPlacement p = placed(place_block(objects, kA4, {0, 1}));
  ASSERT_EQ(p.line_origins.size(), 1u);
  EXPECT_NEAR(p.line_origins[0].y, 1 - 686.0f / 842, 1e-6) << "the dominant run is the last of equals";
  EXPECT_FLOAT_EQ(p.line_height, 14.4f) << "the other object lies above the dominant one";
}

}  // namespace
}  // namespace folvane::text
