/*
 * Keeps a text box's characters and their styles in step. Styles are held as runs with lengths in
 * UTF-16 units, and empty runs mean that the base fields style the whole text. charStyles and
 * coveringRuns even out runs whose lengths don't add up to the text. setCharStyles and replaceText
 * store the result in its shortest form: a single style goes into the base fields, and runs are
 * filled only from two up.
 */
#include "core/edit_session/text_placement.h"

#include <algorithm>

namespace folvane::app {

TextPlacement::TextPlacement(int page_, const QRectF& rect_, QString text_, double sizePt_, QColor color_,
                             bool bold_, bool italic_, TextFont font_, bool underline_)
    : Placement(page_, rect_),
      text(std::move(text_)),
      sizePt(sizePt_),
      color(color_),
      bold(bold_),
      italic(italic_),
      underline(underline_),
      font(std::move(font_)) {}

PlacementPtr TextPlacement::copyTo(int page_, const QRectF& rect_) const {
  // Text, base style and runs come along in the copy; replaces and adoptStyle stay with the
  // original and are reset.
  auto copy = std::make_shared<TextPlacement>(*this);
  copy->renew(page_, rect_);
  copy->replaces.reset();
  copy->adoptStyle = false;
  return copy;
}

RunStyle TextPlacement::baseStyle() const { return RunStyle{font, bold, italic, underline, color}; }

QList<TextRun> TextPlacement::effectiveRuns() const {
  if (!runs.isEmpty()) return runs;
  return {TextRun{static_cast<int>(text.size()), baseStyle()}};
}

QList<RunStyle> TextPlacement::charStyles() const {
  QList<RunStyle> styles;
  styles.reserve(text.size());
  for (const TextRun& run : effectiveRuns()) {
    for (int i = 0; i < run.length && styles.size() < text.size(); ++i) styles.append(run.style);
  }
  // Runs that fall short leave the rest in the last run's style.
  const RunStyle tail = styles.isEmpty() ? baseStyle() : styles.last();
  while (styles.size() < text.size()) styles.append(tail);
  return styles;
}

QList<TextRun> TextPlacement::coveringRuns() const {
  const qsizetype length = text.size();
  QList<TextRun> exact;
  qsizetype covered = 0;
  for (const TextRun& run : effectiveRuns()) {
    // Cuts at the text's end: for 5 units, runs of 3 and 4 become 3 and 2.
    const qsizetype part = std::min<qsizetype>(run.length, length - covered);
    if (part > 0) exact.append(TextRun{static_cast<int>(part), run.style});
    covered += std::max<qsizetype>(part, 0);
  }
  if (covered < length) {
    const RunStyle tail = exact.isEmpty() ? baseStyle() : exact.last().style;
    exact.append(TextRun{static_cast<int>(length - covered), tail});
  }
  return exact;
}

// The list must hold one style per unit of the text, as charStyles returns it.
void TextPlacement::setCharStyles(const QList<RunStyle>& styles) {
  QList<TextRun> merged;
  for (const RunStyle& style : styles) {
    if (!merged.isEmpty() && merged.last().style == style) {
      ++merged.last().length;
    } else {
      merged.append(TextRun{1, style});
    }
  }
  if (merged.size() > 1) {
    runs = merged;
  } else {
    if (merged.size() == 1) applyBase(merged.first().style);
    runs.clear();
  }
}

void TextPlacement::applyBase(const RunStyle& style) {
  font = style.font;
  bold = style.bold;
  italic = style.italic;
  underline = style.underline;
  color = style.color;
}

RunStyle TextPlacement::styleOfChar(int index) const {
  if (runs.isEmpty() || text.isEmpty()) return baseStyle();
  // An index before the text reads the first unit, one past it the last.
  const int at = std::clamp(index, 0, static_cast<int>(text.size()) - 1);
  int end = 0;
  for (const TextRun& run : runs) {
    end += run.length;
    if (at < end) return run.style;
  }
  return runs.last().style;
}

namespace {

// The runs of the units [from, to) of a text whose runs cover it exactly.
void appendSlice(QList<TextRun>& out, const QList<TextRun>& runs, qsizetype from, qsizetype to) {
  qsizetype start = 0;
  for (const TextRun& run : runs) {
    const qsizetype end = start + run.length;
    // Runs of 3 and 4 units sliced at [2, 5) give pieces of 1 and 2.
    const qsizetype a = std::max(start, from);
    const qsizetype b = std::min(end, to);
    if (a < b) out.append(TextRun{static_cast<int>(b - a), run.style});
    start = end;
    if (start >= to) break;
  }
}

// Appends a run, merged into the last one when their styles are equal.
void appendMerged(QList<TextRun>& out, const TextRun& run) {
  // A pure deletion inserts a piece of length 0, which is dropped here.
  if (run.length <= 0) return;
  if (!out.isEmpty() && out.last().style == run.style) {
    out.last().length += run.length;
  } else {
    out.append(run);
  }
}

}  // namespace

void TextPlacement::replaceText(const QString& newText, const std::optional<RunStyle>& style) {
  // Equal text returns before the style is looked at, so this can't restyle unchanged text.
  if (newText == text) return;
  if (runs.isEmpty() && (!style || *style == baseStyle())) {
    text = newText;
    return;
  }
  const QString& old = text;
  const qsizetype oldLength = old.size();
  const qsizetype newLength = newText.size();
  qsizetype prefix = 0;
  while (prefix < oldLength && prefix < newLength && old.at(prefix) == newText.at(prefix)) ++prefix;
  qsizetype suffix = 0;
  // The suffix may not reach into the prefix: from "aa" to "aaa" the prefix takes 2, the suffix 0,
  // and one unit is inserted.
  while (suffix < oldLength - prefix && suffix < newLength - prefix &&
         old.at(oldLength - 1 - suffix) == newText.at(newLength - 1 - suffix)) {
    ++suffix;
  }
  // coveringRuns and styleOfChar read the member text, and old refers to it, so text is assigned
  // only after the pieces are built.
  const QList<TextRun> exact = coveringRuns();
  // From "abc" to "abXc" the X takes the style of b; at the start of the text it takes the first
  // unit's.
  const RunStyle inserted =
      style ? *style : (oldLength == 0 ? baseStyle() : styleOfChar(prefix > 0 ? static_cast<int>(prefix - 1) : 0));
  QList<TextRun> pieces;
  appendSlice(pieces, exact, 0, prefix);
  pieces.append(TextRun{static_cast<int>(newLength - prefix - suffix), inserted});
  appendSlice(pieces, exact, oldLength - suffix, oldLength);
  QList<TextRun> merged;
  for (const TextRun& piece : pieces) appendMerged(merged, piece);
  text = newText;
  // An emptied box keeps the style in its base fields, so text set next without a style continues
  // in it.
  if (newText.isEmpty() || merged.isEmpty()) {
    applyBase(inserted);
    runs.clear();
  } else if (merged.size() == 1) {
    applyBase(merged.first().style);
    runs.clear();
  } else {
    runs = merged;
  }
}

}  // namespace folvane::app
