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
  const int at = std::clamp(index, 0, static_cast<int>(text.size()) - 1);
  int end = 0;
  for (const TextRun& run : runs) {
    end += run.length;
    if (at < end) return run.style;
  }
  return runs.last().style;
}

void TextPlacement::replaceText(const QString& newText, const std::optional<RunStyle>& style) {
  if (newText == text) return;
  if (runs.isEmpty() && (!style || *style == baseStyle())) {
    text = newText;
    return;
  }
  const QList<RunStyle> old = charStyles();
  const qsizetype oldLength = text.size();
  const qsizetype newLength = newText.size();
  qsizetype prefix = 0;
  while (prefix < oldLength && prefix < newLength && text[prefix] == newText[prefix]) ++prefix;
  qsizetype suffix = 0;
  while (suffix < oldLength - prefix && suffix < newLength - prefix &&
         text[oldLength - 1 - suffix] == newText[newLength - 1 - suffix]) {
    ++suffix;
  }
  RunStyle inserted = style ? *style : (prefix > 0 ? old[prefix - 1] : (old.isEmpty() ? baseStyle() : old.first()));
  QList<RunStyle> styles;
  styles.reserve(newLength);
  styles.append(old.mid(0, prefix));
  for (qsizetype i = 0; i < newLength - prefix - suffix; ++i) styles.append(inserted);
  styles.append(old.mid(oldLength - suffix));
  text = newText;
  if (!newText.isEmpty()) {
    setCharStyles(styles);
  } else {
    applyBase(inserted);
    runs.clear();
  }
}

}  // namespace folvane::app
