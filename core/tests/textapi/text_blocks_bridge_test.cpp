// Text blocks through the bridge (id 60): which lines of a page form a
// block, and the block texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "text_fixtures/bridge_calls.h"
#include "text_fixtures/text_pdf.h"

namespace folvane::test {
namespace {

using bridge::PdfTextBlock;
using bridge::PdfTextItem;

// One text object per line, in Courier (6 points a character at size 10)
// unless another font resource is named.
struct Line {
  std::string text;
  // In points of PDF user space, where y grows upwards, so a lower line has a smaller baseline.
  float x, baseline;
  float size = 10;
  // The resource name without its slash, which content_of adds.
  const char* font = "F4";
};

// Six significant digits turn the float 692.1f back into 692.1, which matters for cases just
// beside a limit.
std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// A PDF string of the text; octal escapes in it stay.
std::string pdf_string(const std::string& text) {
  // A marker such as "a) " has an unmatched parenthesis that would end the PDF string early.
  // Backslashes pass through, so an octal escape reaches the PDF parser.
  std::string out = "(";
  for (char c : text) {
    if (c == '(' || c == ')') out += '\\';
    out += c;
  }
  return out + ")";
}

// Each line becomes one text object, so its position in the list is the index that blocks report.
std::string content_of(const std::vector<Line>& lines) {
  std::string content;
  for (const Line& l : lines) {
    content += "BT /" + std::string(l.font) + " " + num(l.size) + " Tf " + num(l.x) + " " + num(l.baseline) + " Td " +
               pdf_string(l.text) + " Tj ET\n";
  }
  return content;
}

List<PdfTextBlock> blocks_of(const std::vector<Line>& lines) {
  const u32 doc = open_pdf(text_pdf({{content_of(lines)}}));
  return answer<List<PdfTextBlock>>(call(kTextBlocks, doc, u32{0}));
}

using Layout = std::vector<std::vector<u32>>;

// Keeps the order of the blocks, so comparing layouts checks their sorting as well as their
// grouping.
Layout layout(const List<PdfTextBlock>& blocks) {
  Layout out;
  for (const auto& b : blocks) out.push_back(b.objects);
  return out;
}

// Lines of 39 characters, each its own: PDFium's text page drops a text
// object that repeats the text of one close to it.
const std::string kLong = "a line of paragraph text, forty chars..";
// At 6 points a character each of these lines is 234 points wide. Set at x 100 they all end at
// 334, so none counts as a short line.
const std::string kLong2 = "another line of text, just as long here";
const std::string kLong3 = "and a third one that is as long as them";

// The pairs of cases stand on either side of a limit. At size 10, gaps of 8 to 20 points join, a
// size of 11 still joins, and so does an indent of 30. "Short it" ends at 148, far from 334, and
// closes its paragraph; the 30-character line ends at 280 and does not.
TEST(TextBlocksBridge, WhichLinesJoin) {
  const struct {
    const char* what;
    std::vector<Line> lines;
    Layout blocks;
  } cases[] = {
      {"spacing 12, then 15", {{kLong, 100, 700}, {kLong2, 100, 688}, {kLong3, 100, 673}}, {{0, 1}, {2}}},
      {"gap 7.9", {{kLong, 100, 700}, {kLong2, 100, 692.1f}}, {{0}, {1}}},
      {"gap 8", {{kLong, 100, 700}, {kLong2, 100, 692}}, {{0, 1}}},
      {"gap 20", {{kLong, 100, 700}, {kLong2, 100, 680}}, {{0, 1}}},
      {"gap 20.1", {{kLong, 100, 700}, {kLong2, 100, 679.9f}}, {{0}, {1}}},
      {"size 10 to 11.5", {{kLong, 100, 700}, {kLong2, 100, 686, 11.5f}}, {{0}, {1}}},
      {"size 10 to 11", {{kLong, 100, 700}, {kLong2, 100, 686, 11}}, {{0, 1}}},
      {"indent 30", {{"Indented " + kLong, 100, 700}, {"Flush " + kLong2, 70, 688}}, {{0, 1}}},
      {"indent 31", {{"Indented " + kLong, 100, 700}, {"Flush " + kLong2, 69, 688}}, {{0}, {1}}},
      {"a short line ends the paragraph", {{kLong, 100, 700}, {"Short it", 100, 688}, {kLong3, 100, 676}}, {{0, 1}, {2}}},
      {"a line ending near the right edge does not",
       {{kLong, 100, 700}, {kLong2.substr(0, 30), 100, 688}, {kLong3, 100, 676}},
       {{0, 1, 2}}},
      {"numbered items",
       {{"1. First item " + kLong, 100, 700}, {"Continued " + kLong2, 100, 688}, {"2. Second item " + kLong3, 100, 676}},
       {{0, 1}, {2}}},
      {"bold heading", {{"Heading", 100, 700, 10, "F2"}, {"Body", 100, 688, 10, "F1"}, {"text", 100, 676, 10, "F1"}},
       {{0}, {1, 2}}},
  };
  // A separate document for each case keeps the object indexes starting at 0.
  for (const auto& c : cases) EXPECT_EQ(layout(blocks_of(c.lines)), c.blocks) << c.what;
}

TEST(TextBlocksBridge, BaselineToleranceOfALine) {
  // Two runs of size 10 side by side join one line only when their
  // baselines lie less than 0.3 × 10 apart.
  for (const auto& [apart, count] : {std::pair{3.0f, 2u}, std::pair{2.9f, 1u}}) {
    // "left" ends at 124, just 6 points before "right", so the baselines alone decide. At 3 points
    // apart they are two lines, and too close together to join as lines of one block.
    const auto blocks = blocks_of({{"left", 100, 700}, {"right", 130, 700 - apart}});
    EXPECT_EQ(blocks.size(), count) << apart;
  }
}

TEST(TextBlocksBridge, OnlyTheEightLatestLinesAreJoined) {
  // A 100-point heading takes a word 19 points lower into its line unless
  // eight lines (tiny downward text, each a line and a block of its own)
  // were made in between.
  for (int between : {7, 8}) {
    // The larger size sets the tolerance: 0.3 × 100 = 30 points, so a word 19 points lower still
    // fits this line.
    std::string content = "BT /F1 100 Tf 10 900 Td (Heading) Tj ET\n";
    for (int i = 1; i <= between; ++i) {
      content += "BT /F1 1 Tf 0 -1 1 0 " + std::to_string(900 - i) + " 500 Tm (v) Tj ET\n";
    }
    content += "BT /F1 10 Tf 470 881 Td (word) Tj ET\n";
    // The larger page makes room for a baseline at 900, which lies above the default height of
    // 842.
    const u32 doc = open_pdf(text_pdf({{content, "[0 0 1000 1000]"}}));
    const auto blocks = answer<List<PdfTextBlock>>(call(kTextBlocks, doc, u32{0}));
    // Seven small blocks and the joined heading make 8; eight small blocks, the heading and the
    // separate word make 10.
    ASSERT_EQ(blocks.size(), between == 7 ? 8u : 10u) << between;
    // Blocks are sorted from the top down, so the heading comes first.
    EXPECT_EQ(blocks[0].lines[0], between == 7 ? "Heading word" : "Heading") << between;
  }
}

// In WinAnsiEncoding, octal 226 is an en dash and 225 a bullet. A single lowercase letter with a
// closing parenthesis starts a list item, but a capital, a letter in two parentheses, a
// three-digit number or a decimal such as 1.5 does not.
TEST(TextBlocksBridge, ListMarkersNeverJoin) {
  const struct {
    const char* marker;
    bool joins;
  } cases[] = {
      {"- ", false}, {"\\226 ", false}, {"\\225 ", false}, {"* ", false}, {"a) ", false},
      {"A) ", true}, {"(a) ", true},    {"123. ", true},   {"1.5 ", true},
  };
  for (const auto& c : cases) {
    // Spacing, size and left edge would all let these lines join, so only the marker can part
    // them.
    const auto blocks = blocks_of({{kLong, 100, 700}, {c.marker + kLong2, 100, 688}});
    EXPECT_EQ(blocks.size(), c.joins ? 1u : 2u) << c.marker;
  }
}

// The hyphen and the line break vanish only in the case where a lowercase letter follows. Before a
// capital or a digit the hyphen stays, and a space is put after it.
TEST(TextBlocksBridge, HyphenJoining) {
  const struct {
    const char* first;
    const char* second;
    const char* text;
  } cases[] = {
      {"exam-", "ple text", "example text"},
      {"Foo-", "Bar", "Foo- Bar"},
      {"1990-", "2000", "1990- 2000"},
  };
  for (const auto& c : cases) {
    const auto blocks = blocks_of(
        {{kLong, 100, 712}, {kLong2 + " " + c.first, 100, 700}, {std::string(c.second) + " " + kLong3, 100, 688}});
    ASSERT_EQ(blocks.size(), 1u) << c.first;
    EXPECT_EQ(blocks[0].lines[1], kLong2 + " " + c.first) << "the line keeps its hyphen";
    // The block text joins its lines with spaces, whereas the lines themselves stay as they are on
    // the page.
    EXPECT_EQ(blocks[0].first.text, kLong + " " + kLong2 + " " + c.text + " " + kLong3) << c.first;
  }
}

TEST(TextBlocksBridge, HelloWorld) {
  // Where "Hello" ends, from its own item; "World" then starts 0.5 or 2
  // points further.
  const u32 measured = open_pdf(text_pdf({{"BT /F1 10 Tf 100 700 Td (Hello) Tj ET"}}));
  const auto hello = answer<List<PdfTextItem>>(call(kTextItems, measured, u32{0}));
  ASSERT_EQ(hello.size(), 1u);
  // Item rectangles are fractions of the page, so multiplying by its width of 595 gives points
  // again.
  const float end = (hello[0].rect.x + hello[0].rect.w) * 595;
  // At size 10 a gap of 0.5 points is taken as part of the word, and one of 2 points as a space.
  for (const auto& [gap, text] : {std::pair{0.5f, "HelloWorld"}, std::pair{2.0f, "Hello World"}}) {
    const auto blocks = blocks_of({{"Hello", 100, 700, 10, "F1"}, {"World", end + gap, 700, 10, "F1"}});
    ASSERT_EQ(blocks.size(), 1u) << gap;
    EXPECT_EQ(blocks[0].first.text, text) << gap;
  }
}

// Each pair lies 12 points apart in the same size, a distance at which upright lines would join.
// The first two read upwards and the last two are flipped top to bottom.
TEST(TextBlocksBridge, TurnedAndMirroredLinesAreBlocksOfTheirOwn) {
  const u32 doc = open_pdf(text_pdf({{"BT /F1 10 Tf 0 1 -1 0 300 300 Tm (One) Tj ET\n"
                                      "BT /F1 10 Tf 0 1 -1 0 312 300 Tm (Two) Tj ET\n"
                                      "BT /F1 10 Tf 1 0 0 -1 100 500 Tm (Three) Tj ET\n"
                                      "BT /F1 10 Tf 1 0 0 -1 100 488 Tm (Four) Tj ET\n"}}));
  EXPECT_EQ(answer<List<PdfTextBlock>>(call(kTextBlocks, doc, u32{0})).size(), 4u);
}

TEST(TextBlocksBridge, RecordOfABlock) {
  // The second line has 21 characters against 20 in the first, which makes it the dominant run.
  // Its red fill shows which run the colour comes from.
  const u32 doc = open_pdf(text_pdf({{"BT /F4 10 Tf 100 700 Td (First line of it all) Tj ET\n"
                                      "q 1 0 0 rg BT /F4 10 Tf 100 688 Td (the longest line here) Tj ET Q\n"
                                      "BT /F4 10 Tf 100 676 Td (  ) Tj ET\n"
                                      "BT /F4 10 Tf 100 664 Td (end) Tj ET\n"}}));
  const auto blocks = answer<List<PdfTextBlock>>(call(kTextBlocks, doc, u32{0}));
  // The blank object 2 belongs to no block. From 688 to 664 is 24 points, more than the 20 that
  // still join.
  ASSERT_EQ(blocks.size(), 2u) << "the blank line breaks the spacing";
  const PdfTextBlock& b = blocks[0];
  EXPECT_EQ(b.first.index, 1u) << "the item of the dominant run";
  // The colour is laid out as alpha, red, green, blue, with full alpha.
  EXPECT_EQ(b.first.color, 0xFFFF0000u);
  EXPECT_EQ(b.first.fontKey, "Courier");
  // The text covers the whole block, although index and colour come from a single run.
  EXPECT_EQ(b.first.text, "First line of it all the longest line here");
  EXPECT_EQ(b.lines, (List<std::string>{"First line of it all", "the longest line here"}));
  EXPECT_EQ(b.objects, (List<u32>{0, 1}));
  EXPECT_NEAR(b.first.rect.x, 100.0 / 595, 1.5 / 595);
  // The box is as wide as the longest line: 21 characters of 6 points, or 126 points.
  EXPECT_NEAR(b.first.rect.w, 21 * 6.0 / 595, 2.0 / 595);
  EXPECT_EQ(blocks[1].objects, (List<u32>{3}));
}

TEST(TextBlocksBridge, WhiteSpaceRunsAreListedButDoNotWidenTheBox) {
  // "word" ends at 124, exactly where the run of spaces begins, so both are on one line.
  const u32 doc = open_pdf(text_pdf({{"BT /F4 10 Tf 100 700 Td (word) Tj ET\n"
                                      "BT /F4 10 Tf 124 700 Td (                ) Tj ET\n"}}));
  const auto blocks = answer<List<PdfTextBlock>>(call(kTextBlocks, doc, u32{0}));
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].objects, (List<u32>{0, 1}));
  // The word alone is 24 points wide; with the spaces the box would go far beyond 25.
  EXPECT_LT(blocks[0].first.rect.w, 25.0 / 595);
}

TEST(TextBlocksBridge, TopDownThenLeftToRight) {
  // The lines are written in the reverse of reading order, so a result in page order would fail.
  // The two columns share a baseline but lie 210 points apart, too far to form one line.
  const auto blocks = blocks_of({{"Lower block", 50, 500}, {"Column two", 320, 700}, {"Column one", 50, 700}});
  EXPECT_EQ(layout(blocks), (Layout{{2}, {1}, {0}}));
}

}  // namespace
}  // namespace folvane::test
