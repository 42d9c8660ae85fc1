/*
 * Converts between the application's int page and QPointF and the core's unsigned page and
 * separate coordinates, and turns core comments into DocComment. The page is captured for the
 * continuations because fromCore takes it beside the core's comment. It must not be negative: the
 * cast would turn -1 into 4294967295.
 */
#include "core/comments/comment_api.h"

#include "bridge/api/comments.h"

namespace folvane::app {

QFuture<DocComment> CommentApi::add(quint32 handle, int page, QPointF point, const QString& text,
                                    const std::optional<QString>& author) const {
  return api::pdfAddComment(handle, static_cast<quint32>(page), point.x(), point.y(), text, author)
      .then([page](const PdfComment& comment) { return DocComment::fromCore(page, comment); });
}

QFuture<QList<DocComment>> CommentApi::list(quint32 handle, int page) const {
  return api::pdfListComments(handle, static_cast<quint32>(page)).then([page](const QList<PdfComment>& comments) {
    QList<DocComment> out;
    out.reserve(comments.size());
    for (const PdfComment& c : comments) out.append(DocComment::fromCore(page, c));
    return out;
  });
}

QFuture<void> CommentApi::move(quint32 handle, int page, quint32 index, QPointF point) const {
  return api::pdfMoveComment(handle, static_cast<quint32>(page), index, point.x(), point.y());
}

}  // namespace folvane::app
