// Shows the comment dialog for whoever asks: the page layer and the panel.
// The dialog itself is opened by the listener of dialogRequested (the
// application's CommentDialogHost); with no listener, or when the asking
// screen is gone, the answer is nothing.
#pragma once

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

#include "core/comments/comment_action.h"
#include "core/comments/comment_dialog_model.h"

namespace folvane::app {

class CommentDialogs : public QObject {
  Q_OBJECT

 public:
  using Presenter = std::function<QFuture<std::optional<CommentAction>>(
      QObject* context, const std::optional<DocComment>& comment, bool readOnly)>;

  explicit CommentDialogs(QObject* parent = nullptr);
  static CommentDialogs& instance();

  // Modal; completes when the dialog closes, with its action or nothing.
  QFuture<std::optional<CommentAction>> show(QObject* context, const std::optional<DocComment>& comment = std::nullopt,
                                             bool readOnly = false);
  // Tests answer in place of the dialog.
  void setPresenter(Presenter presenter) { _presenter = std::move(presenter); }

 signals:
  void dialogRequested(folvane::app::CommentDialogModel* dialog);

 private:
  QFuture<std::optional<CommentAction>> present(QObject* context, const std::optional<DocComment>& comment,
                                                bool readOnly);
  Presenter _presenter;
};

}  // namespace folvane::app
