/*
 * Bridges an asynchronous question to the dialog's signals: present() builds a model, hands it to
 * the listener and resolves a promise with the model's result when it closes. A presenter, when
 * set, answers instead. The shared instance is created at first use and is not deleted.
 */
#include "core/comments/comment_dialogs.h"

#include <QMetaMethod>

#include "core/account/account_gate.h"
#include "core/account/kestrow_auth.h"
#include "core/async/shared_promise.h"

namespace folvane::app {

CommentDialogs::CommentDialogs(QObject* parent) : QObject(parent) {}

CommentDialogs& CommentDialogs::instance() {
  static CommentDialogs* dialogs = new CommentDialogs;
  return *dialogs;
}

QFuture<std::optional<CommentAction>> CommentDialogs::show(QObject* context, const std::optional<DocComment>& comment,
                                                           bool readOnly) {
  if (_presenter) return _presenter(context, comment, readOnly);
  return present(context, comment, readOnly);
}

QFuture<std::optional<CommentAction>> CommentDialogs::present(QObject* context,
                                                              const std::optional<DocComment>& comment,
                                                              bool readOnly) {
  SharedPromise<std::optional<CommentAction>> promise;
  if (!AccountGate::isMounted(context) ||
      !isSignalConnected(QMetaMethod::fromSignal(&CommentDialogs::dialogRequested))) {
    promise.resolve(std::nullopt);
    return promise.future();
  }
  auto* dialog = new CommentDialogModel(comment, readOnly, KestrowAuth::instance().authorName(), this);
  // Connected before the request is emitted, so that a dialog closed inside the listener's slot
  // still resolves the promise. deleteLater is needed because this runs within the dialog's own
  // closed() signal.
  connect(dialog, &CommentDialogModel::closed, this, [dialog, promise] {
    promise.resolve(dialog->result());
    dialog->deleteLater();
  });
  emit dialogRequested(dialog);
  return promise.future();
}

}  // namespace folvane::app
