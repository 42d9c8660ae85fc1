// The lines of an editor's text field laid out as the page will hold them:
// every paragraph of the field's document set at a fixed distance between
// baselines (the block's own line distance), and where the first line's
// baseline lies below the field's top, so that the field can be placed with
// that baseline on the line it edits. The first paragraph's first line may
// start further right (an indented first line).
#pragma once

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

 public:
  explicit EditorLines(QObject* parent = nullptr);

  QQuickTextDocument* document() const { return document_; }
  void setDocument(QQuickTextDocument* document);
  double lineSpacing() const { return lineSpacing_; }
  void setLineSpacing(double pixels);
  double firstIndent() const { return firstIndent_; }
  void setFirstIndent(double pixels);
  double firstBaseline() const { return firstBaseline_; }

 signals:
  void documentChanged();
  void lineSpacingChanged();
  void firstIndentChanged();
  void firstBaselineChanged();

 private:
  QTextDocument* text() const;
  void apply();
  void measure();

  QPointer<QQuickTextDocument> document_;
  QPointer<QTextDocument> watched_;
  double lineSpacing_ = 0;
  double firstIndent_ = 0;
  double firstBaseline_ = 0;
  bool applying_ = false;
};

}  // namespace folvane::app
