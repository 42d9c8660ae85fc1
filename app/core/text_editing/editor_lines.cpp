#include "core/text_editing/editor_lines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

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
  }
  emit documentChanged();
  apply();
  measure();
}

void EditorLines::setLineSpacing(double pixels) {
  if (!std::isfinite(pixels) || pixels < 0) pixels = 0;
  if (lineSpacing_ == pixels) return;
  lineSpacing_ = pixels;
  emit lineSpacingChanged();
  apply();
  measure();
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
