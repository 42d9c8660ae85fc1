// The state behind the comment dialog: a new comment, or an existing one to
// read, change or delete. It decides nothing in the document; it closes with
// the action its caller carries out.
#pragma once

#include <QColor>
#include <QObject>
#include <optional>

#include "core/comments/comment_action.h"
#include "core/comments/doc_comment.h"

namespace folvane::app {

class CommentDialogModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isNew READ isNew CONSTANT)
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(bool editable READ editable CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
  Q_PROPERTY(bool hasAuthor READ hasAuthor CONSTANT)
  Q_PROPERTY(QString author READ author CONSTANT)
  Q_PROPERTY(QString initials READ initials CONSTANT)
  Q_PROPERTY(QColor avatarColor READ avatarColor CONSTANT)
  Q_PROPERTY(QString hintLine READ hintLine CONSTANT)
  Q_PROPERTY(bool showDelete READ showDelete CONSTANT)
  Q_PROPERTY(QString mainLabel READ mainLabel CONSTANT)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY textChanged)
  Q_PROPERTY(bool isClosed READ isClosed NOTIFY closed)

 public:
  // `comment` absent: a new comment. `readOnly`: the document cannot be
  // changed. `accountName`: the signed-in account's name (a new comment's
  // subtitle), absent without an account.
  CommentDialogModel(std::optional<DocComment> comment, bool readOnly, std::optional<QString> accountName,
                     QObject* parent = nullptr);

  bool isNew() const { return !_comment; }
  bool readOnly() const { return _readOnly; }
  bool editable() const { return _editable; }
  QString title() const;
  QString subtitle() const;
  bool hasAuthor() const { return _comment && _comment->author; }
  QString author() const { return _comment && _comment->author ? *_comment->author : QString(); }
  QString initials() const;
  QColor avatarColor() const;
  QString hintLine() const;
  bool showDelete() const { return _comment && !_readOnly && _mine; }
  QString mainLabel() const;
  QString text() const { return _text; }
  void setText(const QString& text);
  bool mainEnabled() const { return !isNew() || !_text.trimmed().isEmpty(); }

  // The main button, Ctrl+Enter and Meta+Enter (ignored unless editable).
  Q_INVOKABLE void save();
  // "Verwijderen" (ignored where it is not shown).
  Q_INVOKABLE void remove();
  // "Annuleren", "Sluiten", Escape, a click outside.
  Q_INVOKABLE void cancel();

  bool isClosed() const { return _closed; }
  const std::optional<CommentAction>& result() const { return _result; }
  // What saving the current text gives.
  std::optional<CommentAction> saveAction() const;

 signals:
  void textChanged();
  void closed();

 private:
  void close(std::optional<CommentAction> result);

  std::optional<DocComment> _comment;
  bool _readOnly;
  bool _mine;
  bool _editable;
  std::optional<QString> _accountName;
  QString _text;
  bool _closed = false;
  std::optional<CommentAction> _result;
};

}  // namespace folvane::app
