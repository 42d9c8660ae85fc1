/*
 * Joins the marking layer of one page to the redaction marks of an edit session. Gestures come in
 * as pixels, the redact functions turn them into page fractions, and the session stores the
 * result; its changed signal comes back as marksChanged. The layer itself keeps no marks, only the
 * start rectangles of running moves in moveStart_. Gestures do nothing without a session or while
 * the layer is inactive. A move needs beginMove, then moveBy as often as needed, then endMove,
 * while a tap ends later with tapDone because the text items arrive through a future.
 */
#include "core/redaction/redact_layer_model.h"

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/document_locked.h"
#include "core/redaction/redact_gestures.h"

namespace folvane::app {

RedactLayerModel::RedactLayerModel(QObject* parent) : QObject(parent) {}

void RedactLayerModel::setSession(EditSession* session) {
  if (session == session_) return;
  // Otherwise changes in the former session would still refresh this layer.
  if (sessionChanged_) disconnect(sessionChanged_);
  session_ = session;
  if (session) sessionChanged_ = connect(session, &EditSession::changed, this, &RedactLayerModel::marksChanged);
  emit sessionChanged();
  emit marksChanged();
}

void RedactLayerModel::setPage(int page) {
  if (page == page_) return;
  page_ = page;
  emit pageChanged();
  emit marksChanged();
}

void RedactLayerModel::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  // Forgets unfinished moves, so a late moveBy has no effect, even once the layer is active again,
  // until the next beginMove.
  moveStart_.clear();
  emit activeChanged();
}

bool RedactLayerModel::hasMarks() const { return session_ && !session_->redactionsOn(page_).isEmpty(); }

QVariantList RedactLayerModel::marks() const {
  QVariantList list;
  if (!session_) return list;
  // With nothing selected the optional is empty and equals no id, so each mark gets `selected`
  // false.
  const std::optional<QString> selected = session_->selectedRedactionId();
  for (const RedactionMark& mark : session_->redactionsOn(page_)) {
    list.append(QVariantMap{{QStringLiteral("id"), mark.id},
                            {QStringLiteral("left"), mark.rect.left()},
                            {QStringLiteral("top"), mark.rect.top()},
                            {QStringLiteral("right"), mark.rect.right()},
                            {QStringLiteral("bottom"), mark.rect.bottom()},
                            {QStringLiteral("selected"), selected == mark.id}});
  }
  return list;
}

std::optional<RedactionMark> RedactLayerModel::markOf(const QString& id) const {
  if (!session_) return std::nullopt;
  // Searches the marks of the whole session, not just those of page_.
  for (const RedactionMark& mark : session_->redactions()) {
    if (mark.id == id) return mark;
  }
  return std::nullopt;
}

bool RedactLayerModel::add(const QRectF& rect) {
  if (!session_ || !active_) return false;
  // Failures end here as a notice and a false result, so callers need no handling of their own.
  // The locked case comes first because it brings its own text.
  try {
    return session_->addRedaction(page_, rect).has_value();
  } catch (const DocumentLockedException& e) {
    emit notice(e.text());
  } catch (...) {
    emit notice(failureText(std::current_exception()));
  }
  return false;
}

void RedactLayerModel::beginDrag() {
  if (session_ && active_) session_->selectRedaction(std::nullopt);
}

bool RedactLayerModel::finishDrag(double fromX, double fromY, double toX, double toY, double width, double height) {
  if (!session_ || !active_) return false;
  const auto rect = redact::dragMark(QPointF(fromX, fromY), QPointF(toX, toY), QSizeF(width, height));
  // A drag too small for a mark also answers false, without a notice.
  return rect ? add(*rect) : false;
}

void RedactLayerModel::tapAt(double x, double y, double width, double height) {
  if (!session_ || !active_ || width <= 0 || height <= 0) return;
  // The size was checked above, so the division is defined; a tap at x = -3 counts as 0.
  const QPointF point(std::clamp(x / width, 0.0, 1.0), std::clamp(y / height, 0.0, 1.0));
  // A tap clears the selection even when it then hits no text.
  session_->selectRedaction(std::nullopt);
  QFuture<QList<PdfTextItem>> items;
  try {
    // Asking can fail at once by throwing or later through the future; both ways end in
    // tapDone(false), so the tap is still answered.
    items = session_->textItems(page_);
  } catch (...) {
    emit tapDone(false);
    return;
  }
  // Copied because page_ may change before the items arrive; the callback compares the two.
  const int page = page_;
  whenFinished(items, this, [this, point, page](QFuture<QList<PdfTextItem>> done) {
    // The layer went inactive, moved to another page or lost its session
    // while the items came: nothing is marked.
    if (failureOf(done) || done.resultCount() == 0 || !session_ || !active_ || page != page_) {
      emit tapDone(false);
      return;
    }
    QList<QRectF> boxes;
    for (const PdfTextItem& item : done.result()) {
      boxes.append(QRectF(item.rect.x, item.rect.y, item.rect.w, item.rect.h));
    }
    const std::optional<int> hit = redact::textItemAt(point, boxes);
    // The boxes are in the order of the items, so the index fits both. A hit still reports false
    // when add() is refused.
    emit tapDone(hit ? add(redact::clickedItemMark(boxes[*hit])) : false);
  });
}

void RedactLayerModel::select(const QString& id) {
  if (session_ && active_) session_->selectRedaction(id);
}

void RedactLayerModel::beginMove(const QString& id) {
  if (!session_ || !active_) return;
  const auto mark = markOf(id);
  if (!mark) return;
  session_->selectRedaction(id);
  // Stored only for a mark that exists; moveBy ignores ids without an entry.
  moveStart_.insert(id, mark->rect);
}

void RedactLayerModel::moveBy(const QString& id, double offsetX, double offsetY, double width, double height) {
  if (!session_ || !active_ || !moveStart_.contains(id)) return;
  // The offset is the total since beginMove, applied to the stored start: calls with 10 and then
  // 25 px end 25 px away, not 35.
  session_->moveRedaction(id, redact::movedMark(moveStart_.value(id), QPointF(offsetX, offsetY), QSizeF(width, height)));
}

// Works while inactive too, so the end of a gesture can clear its entry at any time.
void RedactLayerModel::endMove(const QString& id) { moveStart_.remove(id); }

void RedactLayerModel::resizeBy(const QString& id, double dx, double dy, double width, double height) {
  if (!session_ || !active_) return;
  const auto mark = markOf(id);
  if (!mark) return;
  // Unlike moveBy, this starts from the mark's present rectangle, so dx and dy are steps since the
  // last call: 10 and then 5 px add up to 15 as long as no limit is reached.
  session_->moveRedaction(id, redact::resizedMark(mark->rect, dx, dy, QSizeF(width, height)));
}

void RedactLayerModel::remove(const QString& id) {
  if (session_ && active_) session_->removeRedaction(id);
}

}  // namespace folvane::app
