// The editor's line breaks, as an edit writes the lines: at white space
// only, words measured with single spaces between them, each line within
// its own width, and a line that keeps the block's words there allowed to
// close its gaps by a fifth. Measured here one unit a character.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "core/text_editing/editor_breaks.h"

namespace folvane::app {
namespace {

using namespace text_layer;

struct Case {
  const char* name;
  QString paragraph;
  qsizetype firstLine;
  QList<double> widths;    // line i's room (the last for further lines)
  QList<qsizetype> words;  // the block's words per line
  QStringList lines;       // each line's characters, with its trailing white space
  double lead = 0;         // white space before the first word
};

QStringList linesOf(const QString& paragraph, const QList<EditorLine>& lines) {
  QStringList out;
  for (const EditorLine& line : lines) out << paragraph.mid(line.start, line.length);
  return out;
}

TEST(EditorBreaks, AParagraphBreaksAtWhiteSpaceOnlyWithinEachLinesOwnWidth) {
  const Case cases[] = {
      {"a hyphen inside a word is no break", "aa well-known bb", 0, {8}, {}, {"aa ", "well-known ", "bb"}},
      {"a run of spaces measures as one", "aa    bb cc", 0, {5}, {}, {"aa    bb ", "cc"}},
      {"each line has its own width", "aa bb cc dd", 0, {3, 6}, {}, {"aa ", "bb cc ", "dd"}},
      {"numbered from the paragraph's first line", "aa bb cc dd", 1, {3, 6}, {}, {"aa bb ", "cc dd"}},
      {"a word wider than its line stands alone", "aaaaaaaa b", 0, {3}, {}, {"aaaaaaaa ", "b"}},
      {"a blank paragraph is one empty line", "", 0, {5}, {}, {""}},
      {"white space only is one line", "   ", 0, {5}, {}, {"   "}},
      {"a no-break space is white space to an edit", QStringLiteral("aa\u00A0bb"), 0, {3}, {}, {QStringLiteral("aa\u00A0"), "bb"}},
      {"a tab too", "aa\tbb", 0, {3}, {}, {"aa\t", "bb"}},
      {"leading spaces stay on the first line", "  aa bb", 0, {5}, {}, {"  aa bb"}, 2},
      {"even when its first word does not fit", "  aaaa bb", 0, {3}, {}, {"  aaaa ", "bb"}, 2},
      {"a line keeping its words closes its gap", "aa bb", 0, {4.8}, {2}, {"aa bb"}},
      {"not by more than a fifth", "aa bb", 0, {4.7}, {2}, {"aa ", "bb"}},
      {"nor with more words than it had", "aa bb", 0, {4.8}, {1}, {"aa ", "bb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineRoom room;
    room.width = [&](qsizetype i) { return c.widths.at(std::min(i, c.widths.size() - 1)); };
    room.wordsBefore = [&](qsizetype i) { return i < c.words.size() ? c.words.at(i) : 0; };
    room.measure = [](const QString& s) { return static_cast<double>(s.size()); };
    const QList<EditorLine> lines = breakParagraph(c.paragraph, c.firstLine, room);
    EXPECT_EQ(linesOf(c.paragraph, lines), c.lines);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_DOUBLE_EQ(lines.front().lead, c.lead);
  }
}

}  // namespace
}  // namespace folvane::app
