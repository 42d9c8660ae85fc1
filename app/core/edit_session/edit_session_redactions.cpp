// Pending redaction marks and the selection of marks and comments.
#include <QHash>
#include <algorithm>
#include <cmath>

#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_clamp.h"

namespace folvane::app {

QList<RedactionMark> EditSession::redactionsOn(int page) const {
  QList<RedactionMark> found;
  for (const RedactionMark& mark : redactions_) {
    if (mark.page == page) found.append(mark);
  }
  return found;
}

std::optional<RedactionMark> EditSession::addRedaction(int page, const QRectF& rect) {
  if (disposed_) return std::nullopt;
  requireEdit();
  if (!isFiniteRect(rect) || !validPage(page)) return std::nullopt;
  RedactionMark mark(page, clampRect(rect));
  redactions_.append(mark);
  selectedRedactionId_ = mark.id;
  selectedId_.reset();
  notify();
  return mark;
}

int EditSession::addRedactions(const QList<std::pair<int, QRectF>>& pairs, bool fromHits) {
  if (disposed_ || !canEdit()) return 0;
  int added = 0;
  // One time for the whole batch: reading the local time once per mark costs
  // a look at the time zone file each time.
  const QDateTime now = QDateTime::currentDateTime();
  // The areas marked on each page, so that a new one is held only against
  // those of its own page.
  QHash<int, QList<QRectF>> marked;
  for (const RedactionMark& mark : redactions_) marked[mark.page].append(mark.rect);
  for (const auto& [page, area] : pairs) {
    if (!isFiniteRect(area) || !validPage(page)) continue;
    const QRectF rect = clampRect(area);
    const auto near = [&](const QRectF& other) {
      return std::abs(other.left() - rect.left()) < 0.002 && std::abs(other.top() - rect.top()) < 0.002 &&
             std::abs(other.width() - rect.width()) < 0.002 && std::abs(other.height() - rect.height()) < 0.002;
    };
    QList<QRectF>& samePage = marked[page];
    if (std::any_of(samePage.cbegin(), samePage.cend(), near)) continue;
    redactions_.append(RedactionMark(nextRedactionId(), now, page, rect, fromHits));
    samePage.append(rect);
    ++added;
  }
  if (added > 0) {
    selectedRedactionId_.reset();
    notify();
  }
  return added;
}

void EditSession::moveRedaction(const QString& id, const QRectF& rect) {
  if (disposed_ || !isFiniteRect(rect)) return;
  for (RedactionMark& mark : redactions_) {
    if (mark.id != id) continue;
    const QRectF moved = clampRect(rect);
    // Moved or resized, the mark is the user's own area.
    if (moved != mark.rect) mark.fromHit = false;
    mark.rect = moved;
    notify();
    return;
  }
}

void EditSession::removeRedaction(const QString& id) {
  if (disposed_) return;
  redactions_.removeIf([&](const RedactionMark& mark) { return mark.id == id; });
  if (selectedRedactionId_ == id) selectedRedactionId_.reset();
  notify();
}

void EditSession::clearRedactions() {
  if (disposed_ || redactions_.isEmpty()) return;
  redactions_.clear();
  selectedRedactionId_.reset();
  notify();
}

void EditSession::selectRedaction(const std::optional<QString>& id) {
  if (disposed_ || id == selectedRedactionId_) return;
  selectedRedactionId_ = id;
  if (id) selectedId_.reset();
  notify();
}

void EditSession::selectComment(const std::optional<QString>& key) {
  if (disposed_ || key == selectedCommentKey_) return;
  selectedCommentKey_ = key;
  if (key) {
    selectedId_.reset();
    selectedRedactionId_.reset();
  }
  notify();
}

}  // namespace folvane::app
