/*
 * Decides whether a viewer may close, and runs the question about unsaved work as a chain of
 * callbacks. requestLeave lets a session without unsaved work go at once; otherwise it goes
 * through confirmDiscard, which parks one callback in pendingAnswer_, and asking() is true as long
 * as that is set. answerDiscard, directly or after a save, ends in finishQuestion, which hands the
 * verdict to the callback. dispose() drops a parked callback without calling it.
 */
#include "core/viewer/viewer_leave_guard.h"

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"

namespace folvane::app {

ViewerLeaveGuard::ViewerLeaveGuard(EditSession* session, QString documentName,
                                   std::function<void()> closeDocument, QObject* parent)
    : QObject(parent), session_(session), documentName_(std::move(documentName)),
      closeDocument_(std::move(closeDocument)) {
  saveHandler_ = [this](SaveDone done) {
    if (!session_) {
      done(QStringLiteral("geen document"));
      return;
    }
    whenFinished(session_->save(), this, [done = std::move(done)](const QFuture<void>& saved) {
      const std::exception_ptr failure = failureOf(saved);
      done(failure ? std::optional<QString>(failureText(failure)) : std::nullopt);
    });
  };
}

ViewerLeaveGuard::~ViewerLeaveGuard() { dispose(); }

bool ViewerLeaveGuard::mayLeave() const { return leaveConfirmed_ || !session_ || !session_->dirty(); }

bool ViewerLeaveGuard::requestLeave(LeaveWay way) {
  if (disposed_) return false;
  if (mayLeave()) {
    emit leaveRequested(way);
    return true;
  }
  if (asking() || saving_) return false;
  QPointer<ViewerLeaveGuard> self(this);
  confirmDiscard([self, way](bool mayGo) {
    if (!self || self->disposed_ || !mayGo) return;
    if (!self->leaveConfirmed_) {
      self->leaveConfirmed_ = true;
      emit self->leaveConfirmedChanged();
    }
    emit self->leaveRequested(way);
  });
  return false;
}

void ViewerLeaveGuard::confirmDiscard(std::function<void(bool)> answer) {
  if (disposed_ || asking() || saving_) {
    answer(false);
    return;
  }
  // Stored before the signals go out, so that a slot answering at once finds the question open.
  pendingAnswer_ = std::move(answer);
  emit askingChanged();
  emit discardQuestion(discardMessage(session_ ? session_->pendingCount() : 0, documentName_));
}

void ViewerLeaveGuard::answerDiscard(DiscardChoice choice) {
  if (!asking()) return;
  if (choice != Save || !session_) {
    finishQuestion(choice == DontSave);
    return;
  }
  // Set before the handler runs, because a handler may call back at once and that callback clears
  // the flag.
  saving_ = true;
  QPointer<ViewerLeaveGuard> self(this);
  saveHandler_([self](std::optional<QString> error) {
    if (!self) return;
    self->saving_ = false;
    if (self->disposed_) return;
    if (error) emit self->notice(QStringLiteral("Opslaan mislukt: ") + *error);
    // The session's own state decides: if it is still dirty after the save, the viewer stays.
    self->finishQuestion(self->session_ && !self->session_->dirty());
  });
}

void ViewerLeaveGuard::finishQuestion(bool mayGo) {
  // Taken out first, so that asking() is already false for the slots and the callback may open a
  // new question.
  auto answer = std::move(pendingAnswer_);
  pendingAnswer_ = nullptr;
  emit askingChanged();
  if (answer) answer(mayGo);
}

QString ViewerLeaveGuard::discardMessage(int pending, const QString& documentName) {
  QString text = QStringLiteral("Je hebt ");
  // 3 gives "Je hebt 3 niet-opgeslagen wijzigingen in ..."; 0 leaves the number out and keeps the
  // plural.
  if (pending >= 1) text += QString::number(pending) + u' ';
  text += pending == 1 ? QStringLiteral("niet-opgeslagen wijziging in ") : QStringLiteral("niet-opgeslagen wijzigingen in ");
  return text + documentName + u'.';
}

void ViewerLeaveGuard::dispose() {
  if (disposed_) return;
  disposed_ = true;
  pendingAnswer_ = nullptr;
  if (session_) session_->dispose();
  auto close = std::move(closeDocument_);
  closeDocument_ = nullptr;
  if (close) close();
  emit disposedChanged();
}

}  // namespace folvane::app
