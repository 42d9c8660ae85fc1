// Typed calls of the core's comments module. Comment annotations: list, add, move, change, answer, delete.
// Asynchronous calls complete on the GUI thread and fail with BridgeError;
// synchronous ones throw it. Every call fails with a state error before
// CoreLib::init has finished.
#pragma once

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "bridge/records.h"

namespace folvane::app::api {

QFuture<QList<PdfComment>> pdfListComments(quint32 doc, quint32 page);
// x and y are page fractions.
QFuture<PdfComment> pdfAddComment(quint32 doc, quint32 page, double x, double y, const QString& text,
                                  const std::optional<QString>& author = std::nullopt);
// id is the comment's index.
QFuture<void> pdfMoveComment(quint32 doc, quint32 page, quint32 id, double x, double y);
QFuture<void> pdfSetCommentText(quint32 doc, quint32 page, quint32 id, const QString& text);
QFuture<void> pdfReplyComment(quint32 doc, quint32 page, quint32 id, const QString& text,
                              const std::optional<QString>& author = std::nullopt,
                              const std::optional<QString>& state = std::nullopt);
QFuture<void> pdfDeleteComment(quint32 doc, quint32 page, quint32 id);

}  // namespace folvane::app::api
