// Pending redaction marks and the selection of marks and comments.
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

int EditSession::addRedactions(const QList<std::pair<int, QRectF>>& pairs) {
  if (disposed_ || !canEdit()) return 0;
  int added = 0;
  for (const auto& [page, area] : pairs) {
    if (!isFiniteRect(area) || !validPage(page)) continue;
    const QRectF rect = clampRect(area);
    const auto near = [&](const RedactionMark& mark) {
      return mark.page == page && std::abs(mark.rect.left() - rect.left()) < 0.002 &&
             std::abs(mark.rect.top() - rect.top()) < 0.002 && std::abs(mark.rect.width() - rect.width()) < 0.002 &&
             std::abs(mark.rect.height() - rect.height()) < 0.002;
    };
    if (std::any_of(redactions_.cbegin(), redactions_.cend(), near)) continue;
    redactions_.append(RedactionMark(page, rect));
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
    mark.rect = clampRect(rect);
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
