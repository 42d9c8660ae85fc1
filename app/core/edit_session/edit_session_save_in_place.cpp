// Saving the pending items over the document's own file without a scratch
// copy: the items are written once, into the open document, and should the
// file not be written the document is read back from that file, so that the
// items are still pending and nothing of them is in the page.
#include <QDebug>

#include "bridge/api/lock.h"
#include "bridge/api/pdf.h"
#include "core/async/failure_text.h"
#include "core/edit_session/edit_session.h"
#include "core/edit_session/session_errors.h"

namespace folvane::app {

bool EditSession::fileHoldsDocument() const {
  return doc_ && doc_->hasPath() && !changed_ && !signaturesRemoved() && fileUnchanged();
}

bool EditSession::fileUnchanged() const {
  return doc_ && doc_->hasPath() && FileFingerprint::ofBytes(doc_->file()->bytes()) == fileSeen_;
}

bool EditSession::fileChangedElsewhere() const {
  if (!doc_ || !doc_->hasPath()) return false;
  const std::optional<FileFingerprint> now = FileFingerprint::ofBytes(doc_->file()->bytes());
  return now && now != fileSeen_;
}

void EditSession::noteFileSeen() {
  fileSeen_ = doc_ && doc_->hasPath() ? FileFingerprint::ofBytes(doc_->file()->bytes()) : std::nullopt;
}

LocalFile EditSession::checkedTarget(bool overwrite) const {
  if (!doc_ || !doc_->hasPath()) throw SessionStateError(QStringLiteral("geen document"));
  // Held by its descriptor: what is compared is what the core replaces.
  const LocalFile target = doc_->file()->heldNow();
  if (!overwrite && target.held()) {
    // A file that is gone, or that cannot be read, has nothing to lose
    // here; the write says what it finds.
    const std::optional<FileFingerprint> now = FileFingerprint::of(target.path());
    if (now && now != fileSeen_) throw FileChangedElsewhereError();
  }
  return target;
}

void EditSession::noteWritten() {
  if (!doc_) return;
  doc_->followFile();
  noteFileSeen();
}

Async<void> EditSession::saveInPlace(PdfLock level, bool overwrite) {
  if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
  const quint32 handle = doc_->handle();
  const PendingWork work = pendingWork();
  std::exception_ptr failure;
  try {
    // Called apart from the wait (GCC 12 and by-value coroutine arguments).
    Async<int> writing = writePendingInto(handle, work);
    attachmentsGone_ = co_await writing;
    if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
    const LocalFile target = checkedTarget(overwrite);
    co_await api::pdfSaveLocked(handle, target.path(), level);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    try {
      // Another program's file is not read back under the user's work.
      if (!fileUnchanged()) throw SessionStateError(kChangedElsewhere);
      co_await readBackFromFile();
    } catch (...) {
      // The open document keeps what was written into it: the items are
      // part of it now, not saved, and no longer pending.
      qDebug().noquote() << QStringLiteral("document teruglezen na mislukt opslaan: %1").arg(failureText(std::current_exception()));
      settleWork(work);
    }
    std::rethrow_exception(failure);
  }
  if (!doc_) co_return;
  noteWritten();
  settleWork(work);
  if (!work.marks.isEmpty()) {
    try {
      co_await refreshTitle(handle);
    } catch (...) {
      // The file is written; only the title shown may lag behind.
    }
  }
}

Async<void> EditSession::readBackFromFile() {
  if (!doc_) co_return;
  const PdfDocumentInfo info = co_await api::pdfOpenFile(doc_->path(), doc_->password());
  if (!doc_) {
    api::pdfClose(info.handle);
    co_return;
  }
  doc_->takeHandle(info);
  forgetText(std::nullopt);
  forgetComments();
}

}  // namespace folvane::app
