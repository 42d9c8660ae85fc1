/*
 * Turns a core comment record into the value the application shows, and works out from it whether
 * the current user wrote the comment and how its author and date read on one line.
 */
#include "core/comments/doc_comment.h"

#include "core/comments/comment_author.h"
#include "core/comments/comment_dates.h"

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
  // Without a known user or a recorded author the answer is no, so two missing names do not count
  // as a match.
  if (!me || !author) return false;
  return me->trimmed().toLower() == author->trimmed().toLower();
}

std::optional<QDateTime> DocComment::when() const { return parseCommentDate(date); }

QString DocComment::byline() const {
  const QString name = author ? author->trimmed() : QString();
  QString text = name.isEmpty() ? QStringLiteral("Onbekend") : name;
  // A date that cannot be parsed falls through to the core's own text.
  if (const auto parsed = when()) {
    text += QStringLiteral(" · ") + friendlyDate(*parsed);
  } else if (date) {
    text += QStringLiteral(" · ") + *date;
  }
  return text;
}

}  // namespace folvane::app
