// Text blocks: which lines form a block, the block texts and records.
#include <gtest/gtest.h>

#include "text/text_blocks.h"
#include "text/text_items.h"
#include "text_fixtures.h"

namespace folvane::text {
namespace {

using test::line_object;
using test::text_object;
using test::turned;

// Lines of sample text become text objects, from which both the items and the runs are made, and
// text_blocks_from joins these into paragraph-like blocks. Items and runs must come from the same
// objects and the same frame, because a block is found through its runs but takes its record from
// an item with a matching object index. Most tests compare the object indices block by block; the
// others look at the joined text, the record, or the helpers is_list_item and line_text on their
// own.
const DisplayFrame kA4({0, 0, 595, 842}, 0);

// One text object per line, numbered in order.
struct Line {
  std::string text;
  float x, baseline, right;
  // With size 10 as the default, limits given as multiples of the size read easily: 0.8 × size is
  // 8 points and 0.2 × size is 2.
  float size = 10;
  const char* font = "Helvetica";
};

std::vector<TextObjectFacts> objects_of(const std::vector<Line>& lines) {
  std::vector<TextObjectFacts> objects;
  for (const Line& l : lines) {
    // The index is the list's size before the push, so object n is the line at position n and the
    // expected layouts can name lines by position.
    objects.push_back(line_object(static_cast<std::uint32_t>(objects.size()), l.text, l.x, l.baseline, l.right, l.size));
    objects.back().font.base_name = l.font;
  }
  return objects;
}

std::vector<bridge::PdfTextBlock> blocks_of(const std::vector<TextObjectFacts>& objects,
                                            const DisplayFrame& frame = kA4) {
  return text_blocks_from(text_items_from_objects(objects, frame), text_runs_from_objects(objects, frame), frame);
}

using Layout = std::vector<std::vector<std::uint32_t>>;

Layout layout(const std::vector<bridge::PdfTextBlock>& blocks) {
  Layout out;
  for (const auto& b : blocks) out.push_back(b.objects);
  return out;
}

// Each pair of cases brackets one limit at size 10: line spacing from 8 to 20 inclusive, and an
// indent of up to 30. A third line must also keep to the spacing already set, within 2 points: 12
// then 15 differs by 3 and breaks, while 12 then 12.1 stays. In the short-line cases the edge is
// at 500, so an end at 359 is 141 short and closes the paragraph, while 360 is 140 short and does
// not.
TEST(TextBlocks, WhichLinesJoin) {
  const struct {
    const char* what;
    std::vector<Line> lines;
    Layout blocks;
  } cases[] = {
      {"spacing 12, then 15", {{"One", 100, 700, 500}, {"Two", 100, 688, 500}, {"Three", 100, 673, 500}}, {{0, 1}, {2}}},
      {"gap 7.9 is below 0.8 × size", {{"One", 100, 700, 500}, {"Two", 100, 692.1f, 500}}, {{0}, {1}}},
      {"gap 8 joins", {{"One", 100, 700, 500}, {"Two", 100, 692, 500}}, {{0, 1}}},
      {"gap 20 joins", {{"One", 100, 700, 500}, {"Two", 100, 680, 500}}, {{0, 1}}},
      {"gap 20.1 does not", {{"One", 100, 700, 500}, {"Two", 100, 679.9f, 500}}, {{0}, {1}}},
      {"size 10 to 11.5", {{"One", 100, 700, 500}, {"Two", 100, 688, 500, 11.5f}}, {{0}, {1}}},
      {"size 10 to 11", {{"One", 100, 700, 500}, {"Two", 100, 688, 500, 11}}, {{0, 1}}},
      {"indent 30", {{"Indented", 100, 700, 500}, {"flush", 70, 688, 500}}, {{0, 1}}},
      {"indent 31", {{"Indented", 100, 700, 500}, {"flush", 69, 688, 500}}, {{0}, {1}}},
      {"short last line ends the paragraph",
       {{"Full", 100, 700, 500}, {"short", 100, 688, 359}, {"Next", 100, 676, 500}},
       {{0, 1}, {2}}},
      {"a line ending 140 from the edge does not",
       {{"Full", 100, 700, 500}, {"short", 100, 688, 360}, {"Next", 100, 676, 500}},
       {{0, 1, 2}}},
      {"lines that barely overlap",
       {{"Left", 100, 700, 300}, {"Right", 250, 688, 500}},
       {{0}, {1}}},
      {"numbered items",
       {{"1. First item", 100, 700, 500}, {"continued", 100, 688, 500}, {"2. Second item", 100, 676, 500}},
       {{0, 1}, {2}}},
      {"bold heading over body text",
       {{"Heading", 100, 700, 500, 10, "Helvetica-Bold"}, {"Body", 100, 688, 500}, {"text", 100, 676, 500}},
       {{0}, {1, 2}}},
      {"gaps within 0.2 × size of the block's spacing",
       {{"One", 100, 700, 500}, {"Two", 100, 688, 500}, {"Three", 100, 675.9f, 500}, {"Four", 100, 663.9f, 500}},
       {{0, 1, 2, 3}}},
  };
  for (const auto& c : cases) EXPECT_EQ(layout(blocks_of(objects_of(c.lines))), c.blocks) << c.what;
}

// The second line has the size, left edge and spacing that would join it to the first, so only its
// opening characters can keep it apart.
TEST(TextBlocks, ListMarkersNeverJoin) {
  const struct {
    const char* second_line;
    bool joins;
  } cases[] = {
      {"- dash item", false},
      {"\xE2\x80\x93 en dash item", false},
      {"\xE2\x80\xA2 bullet", false},
      {"* star", false},
      {"a) lower letter", false},
      {"12) twelve", false},
      {"A) capital letter", true},
      {"(a) opening parenthesis", true},
      {"123. three digits", true},
      {"1.5 metres", true},
  };
  for (const auto& c : cases) {
    const auto blocks = blocks_of(objects_of({{"Body text", 100, 700, 500}, {c.second_line, 100, 688, 500}}));
    EXPECT_EQ(blocks.size(), c.joins ? 1u : 2u) << c.second_line;
  }
}

// Leading blanks are skipped. A number may have one or two digits and needs a blank after its
// mark, so "1." and "1.one" are no items, whereas "z)" counts with nothing after it. Letters must
// be a single lower-case one.
TEST(IsListItem, Markers) {
  const struct {
    const char* text;
    bool list;
  } cases[] = {
      {"", false},
      {"   ", false},
      {"  \xE2\x80\xA2 point", true},
      {"\xC2\xB7", true},
      {"\xE2\x9C\x93 done", true},
      {"\xE2\x96\xBA go", true},
      {"1. one", true},
      {"12. twelve", true},
      {"1) one", true},
      {"12) twelve", true},
      {"123. three", false},
      {"1.one", false},
      {"1.", false},
      {"a) one", true},
      {"z)", true},
      {"A) one", false},
      {"(a) one", false},
      {"ab) one", false},
      {"Plain", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_list_item(c.text), c.list) << '"' << c.text << '"';
}

// The hyphen goes, and the halves close up, only when lower-case letters stand on both sides of
// the break; the é case shows that this is not limited to ASCII. Before a capital, between digits
// or after a space the hyphen stays and the lines are joined with a space.
TEST(TextBlocks, HyphenJoining) {
  const struct {
    const char* first;
    const char* second;
    const char* block_text;
  } cases[] = {
      {"exam-", "ple text", "example text"},
      {"Foo-", "Bar", "Foo- Bar"},
      {"1990-", "2000", "1990- 2000"},
      {"caf\xC3\xA9-", "\xC3\xA9t\xC3\xA9", "caf\xC3\xA9\xC3\xA9t\xC3\xA9"},
      {"dash -", "next", "dash - next"},
  };
  for (const auto& c : cases) {
    const auto blocks = blocks_of(objects_of({{"Lead", 100, 712, 500}, {c.first, 100, 700, 500}, {c.second, 100, 688, 500}}));
    ASSERT_EQ(blocks.size(), 1u) << c.first;
    // The line list keeps each line as written, hyphen included. Only the block's joined text is
    // repaired.
    EXPECT_EQ(blocks[0].lines, (std::vector<std::string>{"Lead", c.first, c.second}));
    EXPECT_EQ(blocks[0].first.text, std::string("Lead ") + c.block_text) << c.first;
  }
}

// A space is added when the gap exceeds 0.15 × size, here 1.5, and a gap of exactly 1.5 adds none.
// A space already at either side of the gap is not doubled, even when it is a no-break space.
TEST(LineText, SpacesBetweenRunsThatStandApart) {
  const struct {
    const char* what;
    float gap;
    const char* left;
    const char* right;
    const char* text;
  } cases[] = {
      {"0.5 apart", 0.5f, "Hello", "World", "HelloWorld"},
      {"exactly 0.15 × size", 1.5f, "Hello", "World", "HelloWorld"},
      {"2 apart", 2, "Hello", "World", "Hello World"},
      {"first ends in a space", 2, "Hello ", "World", "Hello World"},
      {"second begins with a space", 2, "Hello", "\xC2\xA0World", "Hello World"},
      {"white space collapses and trims", 0, "  a \t b", "  c  ", "a b c"},
  };
  for (const auto& c : cases) {
    // The runs go straight to line_text without group_lines, so the result depends only on the
    // texts and the gap between them.
    const auto runs = text_runs_from_objects(
        {line_object(0, c.left, 100, 700, 150), line_object(1, c.right, 150 + c.gap, 700, 200 + c.gap)}, kA4);
    EXPECT_EQ(line_text(PageTextLine(runs.begin(), runs.end())), c.text) << c.what;
  }
}

// Both pairs stand 12 points apart across the reading direction, a spacing that joins upright
// lines of size 10. The mirrored text still runs to the right, but its matrix d is -1, and that
// alone must keep its lines apart.
TEST(TextBlocks, TurnedOrMirroredTextIsABlockPerLine) {
  std::vector<TextObjectFacts> mirrored = {text_object(0, "One", Matrix{1, 0, 0, -1, 100, 700}),
                                           text_object(1, "Two", Matrix{1, 0, 0, -1, 100, 688})};
  EXPECT_EQ(layout(blocks_of(mirrored)), (Layout{{0}, {1}}));
  std::vector<TextObjectFacts> upward = {text_object(0, "One", turned(90, 100, 300), 10, 200),
                                         text_object(1, "Two", turned(90, 112, 300), 10, 200)};
  EXPECT_EQ(blocks_of(upward).size(), 2u);
}

// The blank run ends at 400, but the box must stay 100 wide, from 100 to 200. Its object is still
// listed as part of the block.
TEST(TextBlocks, WhiteSpaceRunsAreListedButDoNotWidenTheBox) {
  const auto blocks = blocks_of({line_object(0, "word", 100, 700, 200), line_object(1, "   ", 200, 700, 400)});
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].objects, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_FLOAT_EQ(blocks[0].first.rect.w, 100.0f / 595);
}

TEST(TextBlocks, RecordOfABlock) {
  auto objects = objects_of({{"First line", 100, 700, 480}, {"the longest line", 100, 688, 500}, {"end", 100, 676, 200}});
  // Only the middle line is red, so the block's colour shows which run the record was taken from.
  // That line is the longest, both in characters and in width.
  objects[1].fill = std::array<unsigned, 4>{255, 0, 0, 255};
  const auto blocks = blocks_of(objects);
  ASSERT_EQ(blocks.size(), 1u);
  const bridge::PdfTextBlock& b = blocks[0];
  EXPECT_EQ(b.first.index, 1u) << "the dominant run's item";
  EXPECT_EQ(b.first.color, 0xFFFF0000u);
  EXPECT_EQ(b.first.text, "First line the longest line end");
  EXPECT_EQ(b.lines, (std::vector<std::string>{"First line", "the longest line", "end"}));
  EXPECT_FLOAT_EQ(b.first.rect.x, 100.0f / 595);
  // Fractions count from the top of the page, hence 1 minus the top edge. The top is 700 + 8 = 708
  // and the bottom is 676 - 2 = 674.
  EXPECT_FLOAT_EQ(b.first.rect.y, 1 - 708.0f / 842);
  EXPECT_FLOAT_EQ(b.first.rect.w, 400.0f / 595);
  EXPECT_FLOAT_EQ(b.first.rect.h, (708.0f - 674) / 842);
}

// The two texts match in length and width, so neither stands out and the later run wins the tie.
// Changing a comparison from "at least" to "more than" would pick object 0.
TEST(TextBlocks, DominantRunIsTheLastOfEquals) {
  const auto blocks = blocks_of(objects_of({{"abc", 100, 700, 500}, {"xyz", 100, 688, 500}}));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].first.index, 1u);
}

// Objects 1 and 2 share a baseline but stand 70 points apart, so they form separate blocks,
// ordered by their left edges.
TEST(TextBlocks, TopDownThenLeftToRight) {
  const auto blocks = blocks_of(objects_of({{"lower left", 50, 500, 250}, {"right column", 320, 700, 550},
                                            {"left column", 50, 700, 250}}));
  EXPECT_EQ(layout(blocks), (Layout{{2}, {1}, {0}}));
}

TEST(TextBlocks, EqualTopAndLeftKeepCreationOrder) {
  // Object 0 runs upwards with its box's top-left at (100, 708), as does
  // the upright object 1; the upright line is created first.
  std::vector<TextObjectFacts> objects = {text_object(0, "up", turned(90, 108, 678), 10, 30),
                                          line_object(1, "across", 100, 700, 300)};
  const auto blocks = blocks_of(objects);
  ASSERT_EQ(blocks.size(), 2u);
  // These two checks prove that the boxes really tie; otherwise the order below could come from
  // position and not from creation.
  EXPECT_FLOAT_EQ(blocks[0].first.rect.y, blocks[1].first.rect.y);
  EXPECT_FLOAT_EQ(blocks[0].first.rect.x, blocks[1].first.rect.x);
  EXPECT_EQ(layout(blocks), (Layout{{1}, {0}}));
}

TEST(TextBlocks, ABlockWithoutItemIsLeftOut) {
  auto objects = objects_of({{"kept", 100, 700, 500}, {"lost", 100, 600, 500}});
  auto items = text_items_from_objects(objects, kA4);
  // The last item belongs to object 1, whose run is still passed in. Its block then has no item to
  // take a record from and must be dropped without disturbing the other one.
  items.pop_back();
  const auto blocks = text_blocks_from(items, text_runs_from_objects(objects, kA4), kA4);
  EXPECT_EQ(layout(blocks), (Layout{{0}}));
}

// No objects means no items and no runs, and the result is an empty list.
TEST(TextBlocks, EmptyPage) { EXPECT_TRUE(blocks_of({}).empty()); }

}  // namespace
}  // namespace folvane::text
