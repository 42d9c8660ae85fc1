// Runs of text objects and their grouping into lines.
#include <gtest/gtest.h>

#include "text/line_grouping.h"
#include "text_fixtures.h"

namespace folvane::text {
namespace {

using test::line_object;
using test::text_object;
using test::translate;
using test::turned;

// Hand-built text objects become runs through runs_of, group_lines gathers the runs into lines,
// and layout turns the lines back into object indices that a test can compare. The frame is an
// unrotated A4 page at the origin, so displayed points equal user points and the coordinates in
// the tests can be read directly as baselines and ends. The second argument of group_lines decides
// whether a line is also cut at wide gaps. The run tests stop after the first step and look at the
// fields of the runs.
const DisplayFrame kA4({0, 0, 595, 842}, 0);

std::vector<PageTextRun> runs_of(const std::vector<TextObjectFacts>& objects) {
  return text_runs_from_objects(objects, kA4);
}

// Object indices line by line.
std::vector<std::vector<std::uint32_t>> layout(const std::vector<PageTextLine>& lines) {
  // Both levels keep their order, so comparing layouts checks the order of the lines and of the
  // runs inside them as well as the grouping.
  std::vector<std::vector<std::uint32_t>> out;
  for (const auto& line : lines) {
    out.emplace_back();
    for (const auto& r : line) out.back().push_back(r.objectIndex);
  }
  return out;
}

using Layout = std::vector<std::vector<std::uint32_t>>;

// The no-break space in the input (bytes C2 A0) must come out as a plain space. At size 12 the box
// reaches 0.2 × 12 = 2.4 below the baseline and 0.8 × 12 = 9.6 above it.
TEST(TextRuns, GeometryOfAnUprightObject) {
  const auto runs = runs_of({line_object(3, "Hello\xC2\xA0world", 72, 700, 172, 12)});
  ASSERT_EQ(runs.size(), 1u);
  const PageTextRun& r = runs[0];
  EXPECT_EQ(r.text, "Hello world");
  EXPECT_EQ(r.objectIndex, 3u);
  EXPECT_FLOAT_EQ(r.dir.x, 1);
  EXPECT_FLOAT_EQ(r.dir.y, 0);
  EXPECT_FLOAT_EQ(r.start, 72);
  EXPECT_FLOAT_EQ(r.end, 172);
  EXPECT_FLOAT_EQ(r.baseline, 700);
  EXPECT_FLOAT_EQ(r.size, 12);
  EXPECT_FLOAT_EQ(r.rect.bottom, 700 - 2.4f);
  EXPECT_FLOAT_EQ(r.rect.top, 700 + 9.6f);
}

TEST(TextRuns, StartIncludesAnOriginLeftOfTheBox) {
  TextObjectFacts o = line_object(0, "x", 72, 700, 100);
  // The box now begins at 80 while the matrix origin stays at 72. The start takes the smaller of
  // the two, and the end still comes from the box.
  o.bounds = Quad{PointF{80, 698}, PointF{100, 698}, PointF{100, 708}, PointF{80, 708}};
  const auto runs = runs_of({o});
  EXPECT_FLOAT_EQ(runs[0].start, 72);
  EXPECT_FLOAT_EQ(runs[0].end, 100);
}

// A run needs text, a box, a visible render mode and a matrix whose x axis has a usable length,
// since the direction comes from that axis. Lengths of 0 and 1e-7 are both too short.
TEST(TextRuns, ObjectsLeftOut) {
  std::vector<TextObjectFacts> objects = {
      text_object(0, "degenerate", Matrix{0, 0, 0, 1, 10, 10}),
      text_object(1, "tiny", Matrix{1e-7f, 0, 0, 1, 10, 10}),
      text_object(2, "", translate(10, 10)),
      text_object(3, "no matrix", translate(10, 10)),
      text_object(4, "no box", translate(10, 10)),
      text_object(5, "invisible", translate(10, 10)),
      text_object(6, "   ", translate(10, 10)),
  };
  objects[3].matrix.reset();
  objects[4].bounds.reset();
  objects[5].render_mode = 3;
  const auto runs = runs_of(objects);
  ASSERT_EQ(runs.size(), 1u) << "white space only stays a run";
  EXPECT_EQ(runs[0].objectIndex, 6u);
}

// Two runs share a line when their baselines differ by less than 0.3 × size, with the size raised
// to at least 1. At size 10 a difference of 3 separates and 2.99 joins; at size 0.5 the limit is
// 0.3 and not 0.15, so 0.29 joins.
TEST(LineGrouping, BaselineToleranceIsStrict) {
  const struct {
    const char* what;
    float baseline_difference, size;
    bool joins;
  } cases[] = {
      {"exactly 0.3 × size", 3, 10, false},
      {"just inside", 2.99f, 10, true},
      {"size below 1 counts as 1", 0.29f, 0.5f, true},
      {"size 0 still joins within 0.3 point", 0.29f, 0, true},
      {"size 0 beyond 0.3 point", 0.31f, 0, false},
  };
  for (const auto& c : cases) {
    auto runs = runs_of({line_object(0, "a", 10, 700, 20, c.size), line_object(1, "b", 30, 700 - c.baseline_difference, 40, c.size)});
    EXPECT_EQ(group_lines(std::move(runs), false).size(), c.joins ? 1u : 2u) << c.what;
  }
}

TEST(LineGrouping, LargerFirstRunWidensTheTolerance) {
  // tolR = 0.3 × 5 = 1.5, but 0.3 × the first run's 20 = 6.
  auto runs = runs_of({line_object(0, "Big", 10, 700, 60, 20), line_object(1, "sup", 70, 704, 90, 5)});
  const auto lines = group_lines(std::move(runs), false);
  EXPECT_EQ(layout(lines), (Layout{{0, 1}}));
}

TEST(LineGrouping, OnlyTheEightLatestLinesAreJoined) {
  // A 100-point heading at baseline 800 takes runs within 30 points of it.
  // Between it and a word 19 points lower lie lines of tiny downward text,
  // each a line of its own; with eight of them the heading's line is the
  // ninth back and the word starts a line of its own.
  for (int between : {7, 8}) {
    std::vector<TextObjectFacts> objects = {line_object(0, "Heading", 10, 800, 500, 100)};
    for (int i = 1; i <= between; ++i) {
      // Turned by -90 degrees, the text's baseline is measured along x, so 800 - i places these
      // runs between the heading at 800 and the word at 781. Steps of 1 exceed their own limit of
      // 0.3, which keeps them apart from each other.
      objects.push_back(text_object(i, "v", turned(-90, 800.0f - i, 400), 1));
    }
    objects.push_back(line_object(between + 1, "word", 520, 781, 560));
    const auto lines = group_lines(runs_of(objects), false);
    // With 7 between, the heading is the eighth line back and takes the word: 1 + 7 = 8 lines.
    // With 8 it is out of reach: 1 + 8 + 1 = 10 lines.
    ASSERT_EQ(lines.size(), between == 7 ? 8u : 10u) << between;
    EXPECT_EQ(lines.front().size(), between == 7 ? 2u : 1u) << between;
  }
}

TEST(LineGrouping, DirectionsMustAgree) {
  auto runs = runs_of({text_object(0, "across", translate(100, 500)), text_object(1, "up", turned(90, 300, 500))});
  EXPECT_EQ(group_lines(std::move(runs), false).size(), 2u);
  // 100 × tan 30° = 57.735, so the second origin lies on the first one's slanted baseline.
  auto turned_runs = runs_of({text_object(0, "one", turned(30, 100, 100)), text_object(1, "two", turned(30, 200, 157.735f))});
  EXPECT_EQ(group_lines(std::move(turned_runs), false).size(), 1u) << "text of one angle groups";
}

// The blank run 1 stays in the line of a word, while the blank run 2 stands alone at 600 and its
// line is dropped.
TEST(LineGrouping, WhiteSpaceRunsJoinButDoNotMakeALine) {
  auto runs = runs_of({line_object(0, "word", 10, 700, 40), line_object(1, "  ", 40, 700, 45),
                       line_object(2, " ", 10, 600, 15)});
  EXPECT_EQ(layout(group_lines(std::move(runs), false)), (Layout{{0, 1}}));
}

// At size 10 a gap of 12 still holds the line together and 12.01 cuts it. Without splitting even a
// gap of 40 is kept.
TEST(LineGrouping, SplitAtWideGaps) {
  const struct {
    float gap;
    bool split;
    Layout lines;
  } cases[] = {
      {40, true, {{0}, {1}}},
      {12, true, {{0, 1}}},
      {12.01f, true, {{0}, {1}}},
      {40, false, {{0, 1}}},
  };
  for (const auto& c : cases) {
    auto runs = runs_of({line_object(0, "left", 10, 700, 50), line_object(1, "right", 50 + c.gap, 700, 100 + c.gap)});
    EXPECT_EQ(layout(group_lines(std::move(runs), c.split)), c.lines) << c.gap << " " << c.split;
  }
}

TEST(LineGrouping, GapIsMeasuredFromTheFurthestEnd) {
  // Run 1 lies inside run 0; run 2 starts 5 after run 0's end but 45 after run 1's.
  auto runs = runs_of({line_object(0, "long", 10, 700, 100), line_object(1, "in", 20, 700, 60),
                       line_object(2, "next", 105, 700, 130)});
  // Splitting is on, so measuring from run 1's end would give 45, more than the 12 allowed at this
  // size, and would cut the line.
  EXPECT_EQ(layout(group_lines(std::move(runs), true)), (Layout{{0, 1, 2}}));
}

// Runs 2 and 3 both start at 10, so the sort must be stable to keep 2 before 3. Run 0 comes first
// in the input but starts at 60 and goes last.
TEST(LineGrouping, OrderTopDownThenAlongTheLine) {
  auto runs = runs_of({line_object(0, "second", 60, 700, 100), line_object(1, "lower", 10, 680, 50),
                       line_object(2, "first", 10, 700, 50), line_object(3, "tie", 10, 700, 12)});
  EXPECT_EQ(layout(group_lines(std::move(runs), false)), (Layout{{2, 3, 0}, {1}}))
      << "equal starts keep object order";
}

}  // namespace
}  // namespace folvane::text
