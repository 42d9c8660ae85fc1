#include "core/edit_session/text_box_layout.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/edit_session/text_box_font.h"
#include "core/edit_session/text_placement.h"

namespace folvane::app {

LaidOutText layOutText(const QString& text, const QFont& font, const QList<QTextLayout::FormatRange>& formats,
                       double lineHeight, std::optional<double> wrapWidth, bool keepGlyphs) {
  LaidOutText out;
  QString shown = text;
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  out.layout = std::make_unique<QTextLayout>(shown, font);
  QTextOption option;
  option.setUseDesignMetrics(true);
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(wrapWidth ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  out.layout->setTextOption(option);
  out.layout->setFormats(formats);
  out.layout->setCacheEnabled(keepGlyphs);
  const double lineWidth = wrapWidth ? std::max(0.0, *wrapWidth) : 1e7;
  double y = 0;
  out.layout->beginLayout();
  for (QTextLine line = out.layout->createLine(); line.isValid(); line = out.layout->createLine()) {
    line.setLineWidth(lineWidth);
    line.setPosition(QPointF(0, y));
    // The line's ascent and descent share its height in their proportion.
    const double ascent = line.ascent();
    const double extent = ascent + line.descent();
    out.baselines.append(y + (extent > 0 ? lineHeight * ascent / extent : lineHeight * 0.8));
    out.width = std::max(out.width, line.naturalTextWidth());
    y += lineHeight;
  }
  out.layout->endLayout();
  // Where the font's own line, in whole pixels as a text line rounds it,
  // is taller than the fixed line height, the last line's descent hangs
  // below the lines by the whole pixels of the difference: a QML Text of
  // that fixed line height is as much taller (URW's faces' lines are about
  // 1.4 times their size, against 1.2 for Liberation's).
  const double overhang = std::trunc(std::ceil(QFontMetricsF(font).height()) - lineHeight);
  out.height = y + std::max(0.0, overhang);
  return out;
}

LaidOutText layOutBox(const TextPlacement& box, bool keepGlyphs) {
  const QString text = box.text.isEmpty() ? QStringLiteral(" ") : box.text;
  QList<QTextLayout::FormatRange> formats;
  int start = 0;
  int total = 0;
  for (const TextRun& run : box.runs) total += run.length;
  if (!box.text.isEmpty() && !box.runs.isEmpty() && total == box.text.size()) {
    for (const TextRun& run : box.runs) {
      formats.append({start, run.length, textBoxFormat(run.style, box.sizePt)});
      start += run.length;
    }
  } else {
    formats.append({0, static_cast<int>(text.size()), textBoxFormat(box.baseStyle(), box.sizePt)});
  }
  const QFont base = textBoxFont(box.font, box.bold, box.italic, box.sizePt);
  return layOutText(text, base, formats, box.lineFactor * box.sizePt, box.wrapWidthPt, keepGlyphs);
}

TextMeasure TextPlacement::measured() const {
  const LaidOutText laid = layOutBox(*this, false);
  TextMeasure m;
  m.baseline = laid.baselines.value(0);
  const double width = wrapWidthPt ? *wrapWidthPt : std::max(laid.width, 0.6 * sizePt);
  m.size = QSizeF(width, laid.height);
  return m;
}

QList<PdfSegment> TextPlacement::pdfSegments() const {
  QList<PdfSegment> segments;
  if (text.isEmpty()) return segments;
  // Positions within lines come from the shaped glyphs: keep them.
  const LaidOutText laid = layOutBox(*this, true);
  const QList<RunStyle> styles = charStyles();
  // The line of every unit, from the lines' ranges.
  std::vector<int> lineOf(static_cast<std::size_t>(text.size()), -1);
  for (int n = 0; n < laid.layout->lineCount(); ++n) {
    const QTextLine l = laid.layout->lineAt(n);
    const int end = std::min<int>(l.textStart() + l.textLength(), static_cast<int>(text.size()));
    for (int i = std::max(0, l.textStart()); i < end; ++i) lineOf[static_cast<std::size_t>(i)] = n;
  }
  std::optional<RunStyle> style;
  int line = -1;
  double dx = 0;
  QString piece;
  auto end = [&] {
    if (style && line >= 0 && !piece.trimmed().isEmpty()) {
      segments.append(PdfSegment{laid.baselines.value(line), dx, *style, piece});
    }
    style.reset();
    line = -1;
    piece.clear();
  };
  for (int i = 0; i < text.size(); ++i) {
    const QChar unit = text[i];
    if (unit == QLatin1Char('\n')) {
      end();
      continue;
    }
    // The second half of a surrogate pair has no box of its own.
    if (!unit.isLowSurrogate()) {
      const int number = lineOf[static_cast<std::size_t>(i)];
      if (!style || *style != styles[i] || number != line) {
        end();
        style = styles[i];
        line = number;
        dx = number >= 0 ? laid.layout->lineAt(number).cursorToX(i) : 0;
      }
    }
    piece.append(unit);
  }
  end();
  return segments;
}

}  // namespace folvane::app
