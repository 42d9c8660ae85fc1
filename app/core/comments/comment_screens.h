// What the comment layer and panel ask of the rest of the application: the
// account gate, the comment dialog and the comment permission. Tests put
// their own answers in place.
#pragma once

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

#include "core/comments/comment_action.h"
#include "core/comments/doc_comment.h"

namespace folvane::app {

struct CommentScreens {
  // AccountGate.ensure for the comment permission.
  std::function<QFuture<bool>(QObject* context)> ensure;
  // The comment dialog: for a new comment (none) or an existing one.
  std::function<QFuture<std::optional<CommentAction>>(QObject* context, const std::optional<DocComment>& comment,
                                                      bool readOnly)>
      dialog;
  // KestrowAuth.can for the comment permission.
  std::function<bool()> canComment;

  static CommentScreens standard();
};

}  // namespace folvane::app
