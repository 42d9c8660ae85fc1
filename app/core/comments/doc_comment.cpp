#include "core/comments/doc_comment.h"

#include "core/comments/comment_author.h"

namespace folvane::app {

DocComment DocComment::fromCore(int page, const PdfComment& record) {
  DocComment c;
  c.page = page;
  c.index = record.index;
  c.rect = QRectF(record.rect.x, record.rect.y, record.rect.w, record.rect.h);
  c.text = fromWire(record.text);
  c.author = fromWire(record.author);
  c.date = fromWire(record.date);
  c.isNote = record.isNote;
  c.id = fromWire(record.name);
  c.inReplyTo = fromWire(record.inReplyTo);
  c.state = fromWire(record.state);
  return c;
}

bool DocComment::isMine() const {
  const std::optional<QString> me = commentAuthor();
  if (!me || !author) return false;
  return me->trimmed().toLower() == author->trimmed().toLower();
}

}  // namespace folvane::app
