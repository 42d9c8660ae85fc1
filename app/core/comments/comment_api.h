// The comments of a document through the core: stateless, one instance
// serves every session. Core failures reach the caller unchanged.
#pragma once

#include <QFuture>
#include <QList>
#include <QPointF>
#include <optional>

#include "core/comments/doc_comment.h"

namespace folvane::app {

struct CommentApi {
  // A note with its top-left corner at `point` (page fractions).
  QFuture<DocComment> add(quint32 handle, int page, QPointF point, const QString& text,
                          const std::optional<QString>& author) const;
  QFuture<QList<DocComment>> list(quint32 handle, int page) const;
  QFuture<void> move(quint32 handle, int page, quint32 index, QPointF point) const;
};

}  // namespace folvane::app
