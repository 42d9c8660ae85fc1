/*
 * Forwards the comment calls to the matching CoreLibApi members, with the arguments unchanged and
 * in the same order. Each function hands callCore a lambda and returns what callCore gives back,
 * so no state is kept here. The lambdas capture by reference, so callCore must run them before the
 * function returns; queuing one for later would leave doc, page and id dangling.
 */
#include "bridge/api/comments.h"

#include "bridge/core_lib.h"

namespace folvane::app::api {

QFuture<QList<PdfComment>> pdfListComments(quint32 doc, quint32 page) {
  return callCore([&](CoreLibApi& core) { return core.coreApiCommentsPdfListComments(doc, page); });
}

QFuture<PdfComment> pdfAddComment(quint32 doc, quint32 page, double x, double y, const QString& text,
                                  const std::optional<QString>& author) {
  return callCore([&](CoreLibApi& core) { return core.coreApiCommentsPdfAddComment(doc, page, x, y, text, author); });
}

QFuture<void> pdfMoveComment(quint32 doc, quint32 page, quint32 id, double x, double y) {
  return callCore([&](CoreLibApi& core) { return core.coreApiCommentsPdfMoveComment(doc, page, id, x, y); });
}

QFuture<void> pdfSetCommentText(quint32 doc, quint32 page, quint32 id, const QString& text) {
  return callCore([&](CoreLibApi& core) { return core.coreApiCommentsPdfSetCommentText(doc, page, id, text); });
}

// author and state are separate optionals: std::nullopt crosses as a lone false flag, while an
// empty string crosses as a true flag followed by a string of length zero.
QFuture<void> pdfReplyComment(quint32 doc, quint32 page, quint32 id, const QString& text,
                              const std::optional<QString>& author,
                              const std::optional<QString>& state) {
  return callCore([&](CoreLibApi& core) { return core.coreApiCommentsPdfReplyComment(doc, page, id, text, author, state); });
}

QFuture<void> pdfDeleteComment(quint32 doc, quint32 page, quint32 id) {
  return callCore([&](CoreLibApi& core) { return core.coreApiCommentsPdfDeleteComment(doc, page, id); });
}

}  // namespace folvane::app::api
