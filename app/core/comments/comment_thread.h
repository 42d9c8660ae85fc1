// A document's comments grouped into threads: a root, its plain replies in
// order, and the last reply that carries a review state.
#pragma once

#include <QList>
#include <optional>

#include "core/comments/doc_comment.h"

namespace folvane::app {

struct CommentThread {
  DocComment root;
  QList<DocComment> replies;
  std::optional<DocComment> stateReply;

  bool resolved() const { return stateReply && stateReply->state == QStringLiteral("Completed"); }

  // Threads in the order of their roots; a reply whose parent is no root of
  // the list (or that answers a reply) is a thread of its own.
  static QList<CommentThread> from(const QList<DocComment>& comments);
};

}  // namespace folvane::app
