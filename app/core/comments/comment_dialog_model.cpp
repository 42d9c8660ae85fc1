/*
 * Holds the dialog's text and rights and reduces each way of closing to at most one CommentAction.
 * The rights are fixed at construction, while the text follows setText. save() and remove() check
 * those rights themselves and then pass through close(), which stores the result before it emits
 * closed(), so a listener can read result() in its slot.
 */
#include "core/comments/comment_dialog_model.h"

#include "core/comments/comment_visuals.h"

namespace folvane::app {

// The members are initialised in declaration order, and the later ones rely on it: `comment` has
// been moved from by then, so _mine, _editable and _text read _comment.
CommentDialogModel::CommentDialogModel(std::optional<DocComment> comment, bool readOnly,
                                       std::optional<QString> accountName, QObject* parent)
    : QObject(parent),
      _comment(std::move(comment)),
      _readOnly(readOnly),
      _mine(_comment && _comment->isMine()),
      _editable(!readOnly && (!_comment || _mine)),
      _accountName(std::move(accountName)),
      _text(_comment ? _comment->text : QString()) {}

QString CommentDialogModel::title() const {
  return isNew() ? QStringLiteral("Nieuwe opmerking") : QStringLiteral("Opmerking");
}

QString CommentDialogModel::subtitle() const {
  if (_comment) return _comment->byline();
  if (_accountName && !_accountName->isEmpty()) return QStringLiteral("Als ") + *_accountName + QStringLiteral(" · nu");
  return QString();
}

QString CommentDialogModel::initials() const { return commentInitials(author()); }

QColor CommentDialogModel::avatarColor() const { return commentAvatarColor(author()); }

QString CommentDialogModel::hintLine() const {
  if (_editable) return QStringLiteral("Ctrl+Enter om op te slaan");
  if (_readOnly) return QStringLiteral("Het document is vergrendeld: opmerkingen kunnen niet meer worden gewijzigd.");
  // Reached for another author's comment, since a new one is editable unless the document is
  // read-only.
  const QString who = _comment && _comment->author ? *_comment->author : QStringLiteral("de schrijver");
  return QStringLiteral("Alleen ") + who + QStringLiteral(" kan deze tekst wijzigen.");
}

QString CommentDialogModel::mainLabel() const { return isNew() ? QStringLiteral("Plaatsen") : QStringLiteral("Opslaan"); }

void CommentDialogModel::setText(const QString& text) {
  if (text == _text) return;
  _text = text;
  emit textChanged();
}

std::optional<CommentAction> CommentDialogModel::saveAction() const {
  const QString t = _text.trimmed();
  if (t.isEmpty()) {
    if (isNew()) return std::nullopt;
    // Emptying the text of an existing comment deletes it; an empty new one gives no action.
    return CommentDelete{};
  }
  if (_comment && t == _comment->text.trimmed()) return std::nullopt;
  return CommentSave{t};
}

void CommentDialogModel::save() {
  if (!_editable) return;
  close(saveAction());
}

void CommentDialogModel::remove() {
  if (!showDelete()) return;
  close(CommentDelete{});
}

void CommentDialogModel::cancel() { close(std::nullopt); }

void CommentDialogModel::close(std::optional<CommentAction> result) {
  // A second close, such as a cancel after a save, is ignored, so the first result stays and
  // closed() is emitted once.
  if (_closed) return;
  _closed = true;
  _result = std::move(result);
  emit closed();
}

}  // namespace folvane::app
