// Text selection with the mouse in the read tool, copy, cut and paste. At
// most one selection request to the core waits at a time; newer drag points
// wait in one follow-up, which asks what was asked last on the page the
// selection now runs on.
#include <QDebug>

#include "core/async/failure_text.h"
#include "core/edit_session/session_clamp.h"
#include "core/viewer/placement_texts.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

namespace {

// A finished QFuture<void>, made by a continuation that drops the int.
QFuture<void> doneFuture() { return readyFuture(0).then([](int) {}); }

// The copied placement's clipboard text at copy time, shared by every viewer.
std::optional<QString>& copiedText() {
  static std::optional<QString> text;
  return text;
}

}  // namespace

// Turns a position into fractions of the given size: x 150 of width 600 becomes 0.25, and a drag
// past the edge to 650 becomes 1. A size of zero gives 0 instead of a division by zero.
QPointF ViewerState::frac(QPointF position, QSizeF size) {
  const double x = size.width() > 0 ? position.x() / size.width() : 0;
  const double y = size.height() > 0 ? position.y() / size.height() : 0;
  return {clampValue(x, 0, 1), clampValue(y, 0, 1)};
}

QVariantList ViewerState::selectionRects() const {
  QVariantList rects;
  if (selection_) {
    for (const QRectF& r : selection_->rects) rects.append(r);
  }
  return rects;
}

// Only sets the starting point; the first selUpdate sends the request. The new generation makes an
// answer still under way stale, even when the new drag starts on the same page.
void ViewerState::selStart(int page, double x, double y, double width, double height) {
  if (disposed_) return;
  selPage_ = page;
  ++selGeneration_;
  selFrom_ = selTo_ = frac({x, y}, {width, height});
}

void ViewerState::selUpdate(int page, double x, double y, double width, double height) {
  // Also true when selPage_ is empty, so drag points arriving after clearSelection do nothing.
  if (disposed_ || selPage_ != page) return;
  selTo_ = frac({x, y}, {width, height});
  _requestSelection();
}

QFuture<void> ViewerState::_requestSelection(bool all) {
  // Recorded before the busy check, so that the follow-up of a running request uses the latest
  // mode.
  selAll_ = all;
  if (selBusy_) {
    selAgain_ = true;
    return doneFuture();
  }
  if (disposed_ || !session_->doc() || !services_.selectText) return doneFuture();
  // Stays set until the end of requestSelectionTask, which catches failures so that the flag is
  // cleared after those too.
  selBusy_ = true;
  return requestSelectionTask();
}

Async<void> ViewerState::requestSelectionTask() {
  try {
    while (true) {
      // Reset before the request goes out: if it is true after the wait, newer points came in
      // meanwhile.
      selAgain_ = false;
      if (!selPage_) break;
      // Copied before the wait, since other calls can change these members while the coroutine is
      // suspended.
      const int q = *selPage_;
      const bool all = selAll_;
      const quint64 generation = selGeneration_;
      const PdfTextSelection answer =
          co_await services_.selectText(session_->doc()->handle(), q, selFrom_, selTo_, all);
      // The page alone does not tell: a selection cleared and started again on page 2 has the same
      // page but a higher generation.
      if (selPage_ != q || selGeneration_ != generation) {
        // Stale: the selection moved on or was cleared. Newer points ask again.
        if (selAgain_ && selPage_) continue;
        break;
      }
      const QString text = QString::fromStdString(answer.text);
      if (text.trimmed().isEmpty()) {
        selection_.reset();
      } else {
        TextSelection selection{q, {}, text};
        for (const PdfNormRect& r : answer.rects) selection.rects.append(QRectF(r.x, r.y, r.w, r.h));
        selection_ = std::move(selection);
      }
      emit selectionChanged();
      // An answer that is still valid is shown even when newer points wait; the loop then asks
      // once more with the latest end point, however many moves came in between.
      if (!selAgain_) break;
    }
  } catch (...) {
    qDebug().noquote() << "tekst selecteren mislukt: " + failureText(std::current_exception());
  }
  selBusy_ = false;
}

void ViewerState::clearSelection() {
  selPage_.reset();
  // Keeps an answer still under way from bringing the cleared selection back.
  ++selGeneration_;
  if (selection_) {
    selection_.reset();
    emit selectionChanged();
  }
}

void ViewerState::selectAll() {
  if (disposed_ || tool_ != ViewerTool::read) return;
  // copyTask prefers a selected placement to page text, so the session's selection is emptied
  // before the text is selected.
  session_->select(std::optional<QString>());
  selPage_ = canvas_->currentPage();
  ++selGeneration_;
  _requestSelection(true);
}

void ViewerState::selectionMenuChosen(const QString& value) {
  if (disposed_) return;
  if (value == QLatin1String("copy")) {
    _copy(false);
  } else if (value == QLatin1String("find")) {
    openSearch();
  }
}

QFuture<void> ViewerState::_copy(bool cut) {
  if (disposed_) return doneFuture();
  return copyTask(cut);
}

Async<void> ViewerState::copyTask(bool cut) {
  const std::optional<TextSelection> s = selection_;
  const PlacementPtr p = session_->selected();
  // Page text is taken only when no placement is selected. Cutting it copies as well, with a
  // notice that says how to remove text from the PDF itself.
  if (!p && s) {
    if (services_.writeClipboard) services_.writeClipboard(s->text);
    toast(cut ? QStringLiteral("Tekst gekopieerd. Tekst in de PDF zelf haal je weg met Zwart maken of door hem te "
                               "bewerken.")
              : QStringLiteral("Tekst gekopieerd"));
    co_return;
  }
  if (p) {
    const std::optional<QString> t = cut ? session_->cutSelected() : session_->copySelected();
    if (!t) co_return;
    if (!t->isEmpty()) {
      if (services_.writeClipboard) services_.writeClipboard(*t);
      copiedText() = *t;
    } else {
      // The placement has no text to write, so the clipboard's present content is remembered
      // instead. While it stays the same, pasteTask pastes the placement.
      copiedText() = services_.readClipboard ? services_.readClipboard() : std::nullopt;
    }
    toast(clipMessage(*p, cut));
    co_return;
  }
  toast(QStringLiteral("Selecteer eerst tekst of een item om te ") +
        (cut ? QStringLiteral("knippen") : QStringLiteral("kopiëren")));
}

QFuture<void> ViewerState::_paste() {
  if (disposed_ || session_->busy()) return doneFuture();
  return pasteTask();
}

Async<void> ViewerState::pasteTask() {
  if (!session_->canEdit()) {
    const bool editable = co_await _ensureEditable();
    if (!editable) co_return;
  }
  // Read after the possible wait for editing, so the paste lands on the page that is current now.
  const int page = canvas_->currentPage();
  const std::optional<QString> c = services_.readClipboard ? services_.readClipboard() : std::nullopt;
  // The same text as at copy time means the copied placement is pasted; text copied elsewhere
  // since then differs and becomes a text box below. Two empty optionals also compare equal, so a
  // placement can be pasted without a readable clipboard.
  if (EditSession::hasClip() && c == copiedText()) {
    session_->pasteClip(page);
    co_return;
  }
  if (c && !c->trimmed().isEmpty()) {
    session_->pasteText(page, QPointF(0.1, pasteHeight(page)), *c);
    toast(QStringLiteral("Tekst geplakt als tekstvak. Sleep het naar de juiste plek."));
    co_return;
  }
  toast(QStringLiteral("Er staat geen tekst op het klembord. Een afbeelding voeg je toe met Afbeelding (I)."));
}

void ViewerState::duplicateSelected() {
  if (disposed_) return;
  if (const PlacementPtr p = session_->selected()) session_->duplicate(p->id);
}

void ViewerState::removeSelected() {
  if (!disposed_) session_->removeSelected();
}

void ViewerState::undo() {
  // Nobody waits for this task, so undoTask catches a failure itself and shows it as a notice.
  if (!disposed_) undoTask();
}

Async<void> ViewerState::undoTask() {
  QString failure;
  try {
    co_await session_->undo();
  } catch (...) {
    failure = failureText(std::current_exception());
  }
  if (!failure.isEmpty()) toast(failure);
}

// Gives the height on the page, as a fraction, of the point a third of the way down the visible
// area. Scrolled to 1000 with an area 600 high and a page of height 800 starting at 800, that is
// (1000 + 200 - 800) / 800 = 0.5. The clamp keeps the result on the page when that point lies
// outside it; without a usable layout it is 0.1.
double ViewerState::pasteHeight(int page) const {
  const PageLayout* layout = canvas_->layout();
  if (!layout || page < 0 || page >= layout->pageCount() || canvas_->areaHeight() <= 0) return 0.1;
  const double y = (canvas_->offsets().vertical + canvas_->areaHeight() / 3 - layout->top(page)) / layout->height(page);
  return clampValue(y, 0.03, 0.9);
}

}  // namespace folvane::app
