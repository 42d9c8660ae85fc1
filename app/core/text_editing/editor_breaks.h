// Where the editor breaks a block's text into lines: as an edit writes
// them. Each paragraph (the field's lines end only at Enter) is cut into
// words at white space alone (a hyphen inside a word is no break), the
// words are set with single spaces between them, and a line takes words
// while it measures at most its own width; a word wider than its line
// stands alone. Lines are numbered over the whole text, so that the
// block's i-th line gives the i-th line written its width (a further line
// the last one's). A line that keeps no more words than the block's own
// line there had may close its word gaps by a fifth to keep them.
#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace folvane::app::text_layer {

// One line of a paragraph: the characters [start, start + length) of it,
// with the white space that follows its last word (so that every
// character of the paragraph belongs to a line), and the width of the
// white space before its first word (only a paragraph's first line has
// any).
struct EditorLine {
  qsizetype start = 0;
  qsizetype length = 0;
  double lead = 0;
  bool operator==(const EditorLine&) const = default;
};

struct LineRoom {
  // The room line i has, in the units `measure` gives.
  std::function<double(qsizetype)> width;
  // How many words line i of the block had (0 past its lines).
  std::function<qsizetype(qsizetype)> wordsBefore;
  // The width of a text set on one line.
  std::function<double(const QString&)> measure;
};

// White space as an edit reads it: Unicode's White_Space property.
bool isBreakingSpace(char32_t c);

// The lines of `paragraph`, the first of them line `firstLine` of the text.
QList<EditorLine> breakParagraph(const QString& paragraph, qsizetype firstLine, const LineRoom& room);

}  // namespace folvane::app::text_layer
