#include "core/text_editing/editor_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text_editing/editor_breaks.h"

namespace folvane::app {

namespace {

bool spacedAs(const QTextBlockFormat& format, double pixels) {
  if (pixels <= 0) return format.lineHeightType() == QTextBlockFormat::SingleHeight;
  return format.lineHeightType() == QTextBlockFormat::FixedHeight && std::abs(format.lineHeight() - pixels) < 1e-6;
}

bool indentedAs(const QTextBlockFormat& format, double pixels) { return std::abs(format.textIndent() - pixels) < 1e-6; }

}  // namespace

EditorLines::EditorLines(QObject* parent) : QObject(parent) {}

QTextDocument* EditorLines::text() const { return document_ ? document_->textDocument() : nullptr; }

void EditorLines::setDocument(QQuickTextDocument* document) {
  if (document_ == document) return;
  if (watched_) disconnect(watched_, nullptr, this, nullptr);
  document_ = document;
  watched_ = text();
  if (watched_) {
    // Paragraphs typed or pasted: spaced once the edit that made them is over.
    connect(
        watched_, &QTextDocument::contentsChanged, this,
        [this] {
          apply();
          measure();
        },
        Qt::QueuedConnection);
    connect(watched_->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &EditorLines::measure);
    // Every time Qt has laid the text out, its lines are set again.
    connect(watched_->documentLayout(), &QAbstractTextDocumentLayout::update, this, &EditorLines::setLines);
  }
  emit documentChanged();
  apply();
  setLines();
  measure();
}

void EditorLines::setLineLefts(const QList<qreal>& pixels) {
  if (lineLefts_ == pixels) return;
  const bool was = settingLines();
  lineLefts_ = pixels;
  emit lineLeftsChanged();
  relayOut(was);
}

void EditorLines::setRightEnd(double pixels) {
  if (!std::isfinite(pixels)) pixels = 0;
  if (rightEnd_ == pixels) return;
  rightEnd_ = pixels;
  emit rightEndChanged();
  relayOut(settingLines());
}

void EditorLines::setLineWords(const QList<int>& words) {
  if (lineWords_ == words) return;
  lineWords_ = words;
  emit lineWordsChanged();
  relayOut(settingLines());
}

void EditorLines::relayOut(bool wasSetting) {
  QTextDocument* doc = text();
  if (!doc) return;
  if (wasSetting && !settingLines()) {
    // Qt's own lines again.
    doc->markContentsDirty(0, doc->characterCount());
  }
  setLines();
  measure();
}

void EditorLines::setLineSpacing(double pixels) {
  if (!std::isfinite(pixels) || pixels < 0) pixels = 0;
  if (lineSpacing_ == pixels) return;
  const bool was = settingLines();
  lineSpacing_ = pixels;
  emit lineSpacingChanged();
  apply();
  relayOut(was);
}

void EditorLines::setFirstIndent(double pixels) {
  if (!std::isfinite(pixels) || pixels < 0) pixels = 0;
  if (firstIndent_ == pixels) return;
  firstIndent_ = pixels;
  emit firstIndentChanged();
  apply();
  measure();
}

void EditorLines::apply() {
  QTextDocument* doc = text();
  if (!doc || applying_) return;
  bool needed = false;
  for (QTextBlock b = doc->begin(); b.isValid() && !needed; b = b.next()) {
    needed = !spacedAs(b.blockFormat(), lineSpacing_) || !indentedAs(b.blockFormat(), b == doc->begin() ? firstIndent_ : 0);
  }
  if (!needed) return;
  applying_ = true;
  QTextBlockFormat format;
  if (lineSpacing_ > 0) {
    format.setLineHeight(lineSpacing_, QTextBlockFormat::FixedHeight);
  } else {
    format.setLineHeight(0, QTextBlockFormat::SingleHeight);
  }
  format.setTextIndent(0);
  QTextBlockFormat first = format;
  first.setTextIndent(firstIndent_);
  const auto set = [&](QTextCursor& cursor) {
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    cursor.movePosition(QTextCursor::Start);
    cursor.mergeBlockFormat(first);
  };
  QTextCursor cursor(doc);
  if (doc->availableUndoSteps() == 0) {
    // Nothing typed yet: the spacing is no step the user could undo.
    doc->setUndoRedoEnabled(false);
    set(cursor);
    doc->setUndoRedoEnabled(true);
  } else {
    // Part of the edit that brought the new paragraphs (a paste).
    cursor.joinPreviousEditBlock();
    set(cursor);
    cursor.endEditBlock();
  }
  applying_ = false;
}

void EditorLines::setLines() {
  QTextDocument* doc = text();
  if (!doc || setting_) return;
  if (lineSpacing_ <= 0) {
    setLinesHeight(0);
    return;
  }
  const QTextLayout* firstLayout = doc->firstBlock().layout();
  if (!firstLayout || firstLayout->lineCount() == 0) return;  // not laid out yet
  setting_ = true;
  // The first line's top is the field's: Qt sets a fixed line height's
  // baseline at four fifths of it, which leaves a block whose next line
  // lies two lines down (a code line before an empty one) an empty line
  // above its text. The others follow it a line distance apart, across
  // paragraphs.
  const double top = firstLayout->position().y();
  const double bottom = settingLines() ? breakLines(*doc, top) : stackLines(*doc, top);
  setting_ = false;
  setLinesHeight(bottom - top);
  measure();
}

void EditorLines::setLinesHeight(double height) {
  if (std::abs(height - linesHeight_) <= 1e-9) return;
  linesHeight_ = height;
  emit linesHeightChanged();
}

double EditorLines::stackLines(QTextDocument& doc, double top) {
  // Qt's lines (each paragraph's own breaks and left ends), a line
  // distance apart.
  qsizetype number = 0;
  double bottom = top;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextLayout* layout = block.layout();
    if (!layout) continue;
    for (int i = 0; i < layout->lineCount(); ++i) {
      QTextLine line = layout->lineAt(i);
      const double y = top + double(number++) * lineSpacing_;
      line.setPosition(QPointF(line.x(), y - layout->position().y()));
      bottom = y + line.ascent() + line.descent();
    }
    emit doc.documentLayout()->updateBlock(block);
  }
  return bottom;
}

double EditorLines::breakLines(QTextDocument& doc, double top) {
  const QFont font = doc.defaultFont();
  QTextOption option = doc.defaultTextOption();
  option.setWrapMode(QTextOption::NoWrap);
  QHash<QString, double> measured;
  const auto leftOf = [&](qsizetype i) { return lineLefts_.at(std::min(i, lineLefts_.size() - 1)); };
  text_layer::LineRoom room;
  room.width = [&](qsizetype i) { return rightEnd_ - leftOf(i); };
  room.wordsBefore = [&](qsizetype i) -> qsizetype { return i < lineWords_.size() ? lineWords_.at(i) : 0; };
  room.measure = [&](const QString& s) {
    const auto known = measured.constFind(s);
    if (known != measured.constEnd()) return *known;
    QTextLayout layout(s, font);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) line.setNumColumns(static_cast<int>(s.size()));
    layout.endLayout();
    const double width = line.isValid() ? line.naturalTextWidth() : 0.0;
    measured.insert(s, width);
    return width;
  };
  qsizetype number = 0;
  double bottom = top;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    QTextLayout* layout = block.layout();
    if (!layout) continue;
    const QList<text_layer::EditorLine> lines = text_layer::breakParagraph(block.text(), number, room);
    // White space before a paragraph's first word is not written: the
    // word stands at the line's left end, the space before it.
    const auto place = [&](QTextLine& line, double lead) {
      const double y = top + double(number) * lineSpacing_;
      line.setPosition(QPointF(leftOf(number) - lead, y - layout->position().y()));
      bottom = y + line.ascent() + line.descent();
      ++number;
    };
    layout->beginLayout();
    for (const text_layer::EditorLine& wanted : lines) {
      QTextLine line = layout->createLine();
      if (!line.isValid()) break;
      line.setNumColumns(static_cast<int>(wanted.length));
      place(line, wanted.lead);
    }
    // What Qt did not take into the lines asked for (it keeps a word that
    // it cannot break whole) stands on lines of its own.
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
      line.setNumColumns(std::numeric_limits<int>::max());
      place(line, 0);
    }
    layout->endLayout();
    // Drawn anew: Qt's text item draws the lines a block's layout holds.
    emit doc.documentLayout()->updateBlock(block);
  }
  return bottom;
}

void EditorLines::measure() {
  QTextDocument* doc = text();
  double baseline = 0;
  if (doc) {
    const QTextBlock first = doc->firstBlock();
    // Asking for the block's box lays it out.
    const QRectF box = doc->documentLayout()->blockBoundingRect(first);
    const QTextLayout* layout = first.layout();
    if (layout && layout->lineCount() > 0) {
      const QTextLine line = layout->lineAt(0);
      baseline = layout->position().y() + line.y() + line.ascent();
    } else {
      baseline = box.top();
    }
  }
  if (std::abs(baseline - firstBaseline_) < 1e-9) return;
  firstBaseline_ = baseline;
  emit firstBaselineChanged();
}

}  // namespace folvane::app
