// The text editor of a pending text box: the box's text as plain text in a
// QML TextEdit whose document shows the box's runs as formats (fed from the
// session on every change, so the input method's pre-edit stays Qt's), every
// edit sent to the session, the style keys, and ending or cancelling typing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>

#include "core/edit_session/edit_session.h"

namespace folvane::app {

// Formats a text document with the runs of the box being typed in, at the
// editor's scale (logical pixels per point) rounded to a whole pixel size:
// Qt lays a window's text out at whole pixel sizes, so the editor lays it
// out at the nearest one and scales the field to the box's size.
class TextRunHighlighter : public QSyntaxHighlighter {
 public:
  TextRunHighlighter(QTextDocument* document, std::function<std::shared_ptr<TextPlacement>()> box);
  double scale = 1;
  // Draws again only the blocks whose runs or size differ from what they
  // show: typing a character relays out its own line, not the whole box.
  void refresh();

 protected:
  void highlightBlock(const QString& text) override;

 private:
  std::function<std::shared_ptr<TextPlacement>()> box_;
};

class TextPlacementEditorModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY boxChanged)
  Q_PROPERTY(QString placementId READ placementId WRITE setPlacementId NOTIFY boxChanged)
  Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY boxChanged)
  // The text when the editor opened, and where its selection starts.
  Q_PROPERTY(QString original READ original NOTIFY boxChanged)
  Q_PROPERTY(double fontPixels READ fontPixels NOTIFY boxChanged)
  // The whole pixel size the text is laid out at (fontPixels rounded).
  Q_PROPERTY(int layoutPixels READ layoutPixels NOTIFY boxChanged)
  Q_PROPERTY(double wrapPixels READ wrapPixels NOTIFY boxChanged)

 public:
  explicit TextPlacementEditorModel(QObject* parent = nullptr);
  ~TextPlacementEditorModel() override;

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  QString placementId() const { return id_; }
  void setPlacementId(const QString& id);
  double scale() const { return scale_; }
  void setScale(double scale);
  QString original() const { return original_; }
  double fontPixels() const;
  int layoutPixels() const;
  // 0: the box does not wrap.
  double wrapPixels() const;

  // Shows the runs in the editor's document.
  Q_INVOKABLE void attach(QQuickTextDocument* document);
  // From here on every edit of the attached document goes to the session as
  // it happens (the field has its opening text and selection).
  Q_INVOKABLE void reportEdits();
  // The selection the editor opens with: the remembered typing selection
  // when it lies in the text, else all of it.
  Q_INVOKABLE QPoint openingSelection() const;
  // Every change of text or selection.
  Q_INVOKABLE void typed(const QString& text, int selectionStart, int selectionEnd);
  // Ctrl with B, I or U: the style of the selected characters flips.
  Q_INVOKABLE bool styleKey(int key);
  Q_INVOKABLE void escape();
  Q_INVOKABLE void done();
  Q_INVOKABLE void cancel();

 signals:
  void boxChanged();

 private:
  std::shared_ptr<TextPlacement> box() const;
  void rehighlight();
  void captureOriginal();
  void sessionChanged();
  void documentEdited();
  bool ending_ = false;  // typing ends: the field's last changes are not typing

  QPointer<EditSession> session_;
  QMetaObject::Connection changed_;
  QString id_;
  double scale_ = 1;
  QString original_;
  bool opened_ = false;
  QPointer<QQuickTextDocument> document_;
  TextRunHighlighter* highlighter_ = nullptr;
  QMetaObject::Connection edited_;
  QMetaObject::Connection settled_;
  bool reporting_ = false;
  bool inEdit_ = false;            // the field's own edit is being reported
  bool refreshAfterEdit_ = false;  // a restyle waits for the edit to settle
};

}  // namespace folvane::app
