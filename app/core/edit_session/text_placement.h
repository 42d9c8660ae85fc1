// A pending text box: a text with one base style and, optionally, runs of
// differently styled characters; laid out and measured in points with Qt's
// text layout, and cut into the pieces that are written into the PDF. The
// screen uses the same layout, so what is written is what the user saw.
#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

#include "core/edit_session/placement.h"
#include "core/edit_session/text_style.h"

namespace folvane::app {

// Points: the distance from the top of the box to the first line's
// baseline, and the size of the laid-out text.
struct TextMeasure {
  double baseline = 0;
  QSizeF size;
};

// One piece of one style on one line; baseline and dx in points from the
// box's top-left corner.
struct PdfSegment {
  double baseline = 0;
  double dx = 0;
  RunStyle style;
  QString text;
};

class TextPlacement : public Placement {
 public:
  TextPlacement(int page, const QRectF& rect, QString text, double sizePt, QColor color, bool bold, bool italic,
                TextFont font, bool underline = false);
  PlacementKind kind() const override { return PlacementKind::text; }
  // Keeps text, style, runs, line factor and wrap width; not what it
  // replaces, and not the wait for the document's style.
  PlacementPtr copyTo(int page, const QRectF& rect) const override;

  QString text;  // lines separated by "\n"
  double sizePt = 12;
  QColor color;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TextFont font;
  QList<TextRun> runs;  // empty: the whole text in the base style
  bool adoptStyle = false;
  double lineFactor = 1.2;
  std::optional<double> wrapWidthPt;
  std::optional<ReplacedText> replaces;

  RunStyle baseStyle() const;
  bool mixed() const { return !runs.isEmpty(); }
  QList<TextRun> effectiveRuns() const;
  // One style per UTF-16 unit of the text.
  QList<RunStyle> charStyles() const;
  // The runs cut or lengthened to cover the text exactly, as charStyles()
  // reads them: runs that fall short end in the last run's style.
  QList<TextRun> coveringRuns() const;
  // Neighbouring equal styles merge into runs; one style left becomes the
  // base style.
  void setCharStyles(const QList<RunStyle>& styles);
  void applyBase(const RunStyle& style);
  RunStyle styleOfChar(int index) const;
  // A text change that keeps the styles of the untouched characters; the
  // inserted ones take `style`, else the style before them.
  void replaceText(const QString& newText, const std::optional<RunStyle>& style = std::nullopt);

  TextMeasure measured() const;
  QList<PdfSegment> pdfSegments() const;
};

}  // namespace folvane::app
