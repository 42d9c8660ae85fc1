// The lines of an editor's text field laid out as the page will hold them:
// every paragraph of the field's document set at a fixed distance between
// baselines (the block's own line distance), the first line's top at the
// field's top (no room above it, however far apart the lines are), and
// where the first line's baseline lies below the field's top, so that the
// field can be placed with that baseline on the line it edits. The first
// paragraph's first line may start further right (an indented first line).
//
// Given each line's left end (`lineLefts`) and the right end of the
// block (`rightEnd`), it sets the lines itself, as an edit writes them
// (editor_breaks.h): broken at white space only, every line at its own
// left end, a further line at the last one's.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>

class QTextDocument;

namespace folvane::app {

class EditorLines : public QObject {
  Q_OBJECT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
  // Pixels between the baselines of the field's lines; 0 keeps the font's own.
  Q_PROPERTY(double lineSpacing READ lineSpacing WRITE setLineSpacing NOTIFY lineSpacingChanged)
  // Pixels the first line starts right of the others.
  Q_PROPERTY(double firstIndent READ firstIndent WRITE setFirstIndent NOTIFY firstIndentChanged)
  // Pixels from the field's top to its first line's baseline.
  Q_PROPERTY(double firstBaseline READ firstBaseline NOTIFY firstBaselineChanged)
  // Pixels from the field's left to each line's left end; none: the
  // field's own wrapping (and firstIndent).
  Q_PROPERTY(QList<qreal> lineLefts READ lineLefts WRITE setLineLefts NOTIFY lineLeftsChanged)
  // Pixels from the field's left to the right end no line passes.
  Q_PROPERTY(double rightEnd READ rightEnd WRITE setRightEnd NOTIFY rightEndChanged)
  // How many words each of the block's lines had.
  Q_PROPERTY(QList<int> lineWords READ lineWords WRITE setLineWords NOTIFY lineWordsChanged)
  // How high the lines stand (from the first line's top to the last one's
  // descent; 0 without a line distance).
  Q_PROPERTY(double linesHeight READ linesHeight NOTIFY linesHeightChanged)

 public:
  explicit EditorLines(QObject* parent = nullptr);

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double pixels);
  double firstIndent() const { return firstIndent_; }
  void setFirstIndent(double pixels);
  double firstBaseline() const { return firstBaseline_; }
  QList<qreal> lineLefts() const { return lineLefts_; }
  void setLineLefts(const QList<qreal>& pixels);
  double rightEnd() const { return rightEnd_; }
  void setRightEnd(double pixels);
  QList<int> lineWords() const { return lineWords_; }
  void setLineWords(const QList<int>& words);
  bool settingLines() const { return !lineLefts_.isEmpty() && lineSpacing_ > 0; }
  double linesHeight() const { return linesHeight_; }

 signals:
  void documentChanged();
  void lineSpacingChanged();
  void firstIndentChanged();
  void firstBaselineChanged();
  void lineLeftsChanged();
  void rightEndChanged();
  void lineWordsChanged();
  void linesHeightChanged();

 private:
  QTextDocument* text() const;
  void apply();
  void measure();
  void setLines();
  // Each places the document's lines a line distance apart from `top` and
  // gives the last line's bottom: Qt's lines as Qt broke them, or the
  // lines broken as an edit breaks them.
  double stackLines(QTextDocument& doc, double top);
  double breakLines(QTextDocument& doc, double top);
  void setLinesHeight(double height);
  void relayOut(bool wasSetting);

  QPointer<QQuickTextDocument> document_;
  QPointer<QTextDocument> watched_;
  double lineSpacing_ = 0;
  double firstIndent_ = 0;
  double firstBaseline_ = 0;
  QList<qreal> lineLefts_;
  double rightEnd_ = 0;
  QList<int> lineWords_;
  double linesHeight_ = 0;
  bool setting_ = false;
  bool applying_ = false;
};

}  // namespace folvane::app
