// A text laid out as a text box is: lines of lineFactor x size points, the
// first line's top at 0, each baseline where the line's ascent puts it
// within that height, wrapped at a width in points or not at all; as tall
// as a QML Text of that fixed line height (the lines, and below them what a
// font whose own line is taller lets the last one hang). Line breaks are
// "\n". keepGlyphs keeps the shaped glyphs for positions within
// lines; measuring needs only the lines.
#pragma once

#include <QList>
#include <QTextLayout>
#include <memory>
#include <optional>

namespace folvane::app {

struct LaidOutText {
  std::unique_ptr<QTextLayout> layout;
  QList<double> baselines;  // per line, points from the top
  double width = 0;         // the widest line
  double height = 0;        // all lines, and the last one's overhang
};

LaidOutText layOutText(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                       double lineHeight, std::optional<double> wrapWidth, bool keepGlyphs = false);

class TextPlacement;
// A text box's text (a space when it is empty) in its runs' formats, in
// points.
LaidOutText layOutBox(const TextPlacement& box, bool keepGlyphs);

}  // namespace folvane::app
