/*
 * Groups a flat comment list into threads in two passes: the first collects root ids and replies
 * by parent, the second builds the threads. A reply may therefore come before its root in the
 * list.
 */
#include "core/comments/comment_thread.h"

#include <QHash>
#include <QSet>

namespace folvane::app {

QList<CommentThread> CommentThread::from(const QList<DocComment>& comments) {
  QHash<QString, QList<DocComment>> repliesTo;
  QSet<QString> roots;
  for (const DocComment& c : comments) {
    if (c.inReplyTo) {
      repliesTo[*c.inReplyTo].append(c);
    } else if (c.id) {
      roots.insert(*c.id);
    }
  }
  QList<CommentThread> threads;
  threads.reserve(comments.size());
  for (const DocComment& c : comments) {
    if (c.inReplyTo && roots.contains(*c.inReplyTo)) continue;
    CommentThread thread{c, {}, std::nullopt};
    if (!c.inReplyTo && c.id) {
      for (const DocComment& reply : repliesTo.value(*c.id)) {
        if (reply.state) {
          // The last state in list order wins: "Completed" followed by a different state leaves
          // the thread unresolved.
          thread.stateReply = reply;
        } else {
          thread.replies.append(reply);
        }
      }
    }
    threads.append(std::move(thread));
  }
  return threads;
}

}  // namespace folvane::app
