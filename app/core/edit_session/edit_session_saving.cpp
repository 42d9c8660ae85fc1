// Writing the pending items into the document, saving it to its file or as
// bytes, sealing it through the signing server, and the temporary copies
// that print, merge and compare use.
#include <QFileInfo>

#include "bridge/api/edit.h"
#include "bridge/api/lock.h"
#include "bridge/api/meta.h"
#include "bridge/api/pdf.h"
#include "bridge/api/print.h"
#include "core/edit_session/document_locked.h"
#include "core/edit_session/edit_session.h"
#include "core/async/failure_text.h"
#include "core/edit_session/session_errors.h"

namespace folvane::app {

namespace {

const QString kNoLocation = QStringLiteral("Dit document heeft nog geen bestandslocatie.");

// A failed write, followed by the words that another program changed the
// file. The session's own refusals say what they say.
std::exception_ptr sayChangedElsewhere(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const UserError&) {
    return failure;
  } catch (...) {
  }
  return std::make_exception_ptr(UserError(failureText(failure) + u' ' + kChangedElsewhere));
}

const QString kBusy = QStringLiteral("Wacht tot opslaan klaar is en probeer het opnieuw.");

bool isFormField(const Placement& p) {
  return p.kind() == PlacementKind::checkbox || p.kind() == PlacementKind::textField;
}

bool isBlankText(const Placement& p) {
  return p.kind() == PlacementKind::text && static_cast<const TextPlacement&>(p).text.trimmed().isEmpty();
}

// Closes a temporary copy unless it was handed on, also when the coroutine
// that made it is dropped.
struct CopyCloser {
  std::optional<quint32> handle;
  ~CopyCloser() {
    if (handle) api::pdfClose(*handle);
  }
};

struct SnapshotReleaser {
  DocSnapshot snapshot;
  ~SnapshotReleaser() { snapshot.release(); }
};

}  // namespace

bool EditSession::hasPendingSignatures() const {
  if (signatureUnsaved_) return true;
  for (const PlacementPtr& p : placements_) {
    if (p->isSignature()) return true;
  }
  return false;
}

bool EditSession::canPrint() const { return api::pdfCanPrint(); }

void EditSession::markCommitted() {
  changed_ = true;
  ++commits_;
}

std::optional<QString> EditSession::busyRefusal() const {
  if (busy_) return kBusy;
  return std::nullopt;
}

void EditSession::beginRun() {
  busy_ = true;
  attachmentsGone_ = 0;
  notify();
}

void EditSession::endRun(std::optional<quint64> clearChangedIf) {
  if (clearChangedIf && *clearChangedIf == commits_) changed_ = false;
  busy_ = false;
  if (doc_) doc_->invalidateRenders();
  notify();
}

void EditSession::sealedNow() {
  if (!doc_) return;
  api::pdfRaiseLock(doc_->handle(), PdfLock::sealed);
  doc_->setLockLevel(PdfLock::sealed);
  armed_.reset();
  selectedId_.reset();
  textTarget_.reset();
  editingId_.reset();
  signatureUnsaved_ = false;
}

Async<void> EditSession::applyPending() {
  if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
  const quint32 handle = doc_->handle();
  editingId_.reset();
  placements_.removeIf([](const PlacementPtr& p) { return isBlankText(*p); });
  // What is written is no longer pending: nothing of it to undo.
  placementSteps_.clear();

  const PendingWork work = pendingWork();
  for (const PlacementPtr& item : work.items) {
    co_await writePlacement(handle, item);
    settleItem(item);
  }
  if (!work.fields.isEmpty()) {
    co_await writeFormFields(handle, work.fields);
    settleFields(work.fields);
  }
  selectedId_.reset();

  if (!work.marks.isEmpty()) {
    attachmentsGone_ = static_cast<int>(co_await RedactionMark::apply(handle, work.marks));
    settleMarks(work.marks);
    try {
      co_await refreshTitle(handle);
    } catch (...) {
      // The redaction stands; only the title shown may lag behind.
    }
  }
}

EditSession::PendingWork EditSession::pendingWork() const {
  PendingWork work;
  for (const PlacementPtr& p : placements_) {
    if (isBlankText(*p)) continue;
    (isFormField(*p) ? work.fields : work.items).append(p);
  }
  work.marks = redactions_;
  return work;
}

void EditSession::settleWork(const PendingWork& work) {
  editingId_.reset();
  placements_.removeIf([](const PlacementPtr& p) { return isBlankText(*p); });
  placementSteps_.clear();
  for (const PlacementPtr& item : work.items) settleItem(item);
  if (!work.fields.isEmpty()) settleFields(work.fields);
  selectedId_.reset();
  if (!work.marks.isEmpty()) settleMarks(work.marks);
}

void EditSession::settleItem(const PlacementPtr& item) {
  if (item->isSignature()) signatureUnsaved_ = true;
  if (item->kind() == PlacementKind::text && static_cast<const TextPlacement&>(*item).replaces) {
    forgetText(item->page);
    if (doc_) doc_->invalidatePage(item->page);
  }
  placements_.removeIf([&item](const PlacementPtr& p) { return p == item; });
  markCommitted();
}

void EditSession::settleFields(const QList<PlacementPtr>& fields) {
  placements_.removeIf([&fields](const PlacementPtr& p) { return fields.contains(p); });
  markCommitted();
}

void EditSession::settleMarks(const QList<RedactionMark>& marks) {
  redactions_.removeIf([&marks](const RedactionMark& m) {
    return std::any_of(marks.begin(), marks.end(), [&m](const RedactionMark& w) { return w.id == m.id; });
  });
  selectedRedactionId_.reset();
  markCommitted();
  forgetText(std::nullopt);
  forgetComments();
  pendingTexts_.clear();
  textTarget_.reset();
}

// --- save

QFuture<void> EditSession::save(bool seal, bool overwrite) {
  if (disposed_ || !doc_ || !doc_->hasPath()) return refusedWith<void>(SessionStateError(kNoLocation));
  if (const auto refusal = busyRefusal()) return refusedWith<void>(SessionStateError(*refusal));
  if (lock() == PdfLock::sealed) return refusedWith<void>(DocumentLockedException(PdfLock::sealed, false));
  return saveTask(seal, overwrite);
}

Async<void> EditSession::saveTask(bool seal, bool overwrite) {
  beginRun();
  std::exception_ptr failure;
  std::optional<quint64> requestedAt;
  try {
    const PdfLock level = seal ? PdfLock::sealed : lock();
    // The file is compared with what was seen right before it is written.
    // (A file changed meanwhile does not hold the document: the items then
    // go into a copy, not into the open document.)
    if (!hasPendingWork()) {
      co_await applyPending();  // drops blank text boxes
      if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
      const quint64 commitsAtRequest = commits_;
      const LocalFile target = checkedTarget(overwrite);
      co_await api::pdfSaveLocked(doc_->handle(), target.path(), level);
      noteWritten();
      requestedAt = commitsAtRequest;
    } else if (fileHoldsDocument()) {
      // Nothing to ask any more and the file can give the document back:
      // the items are written once, into the open document.
      co_await saveInPlace(level, overwrite);
      requestedAt = commits_;
    } else {
      const std::optional<quint32> copy = co_await pendingCopy();
      CopyCloser closer{copy};
      if (!doc_ || !copy) throw SessionStateError(QStringLiteral("geen document"));
      const LocalFile target = checkedTarget(overwrite);
      co_await api::pdfSaveLocked(*copy, target.path(), level);
      // The file is written: the open document follows it.
      noteWritten();
      co_await applyPending();
      requestedAt = commits_;
    }
    signatureUnsaved_ = false;
    writtenWithoutSignatures();
    if (seal) sealedNow();
  } catch (...) {
    failure = std::current_exception();
  }
  endRun(requestedAt);
  if (failure && fileChangedElsewhere()) failure = sayChangedElsewhere(failure);
  if (failure) std::rethrow_exception(failure);
}

QFuture<QByteArray> EditSession::saveBytes(bool seal) {
  if (disposed_ || !doc_) return refusedWith<QByteArray>(SessionStateError(QStringLiteral("geen document")));
  if (const auto refusal = busyRefusal()) return refusedWith<QByteArray>(SessionStateError(*refusal));
  return saveBytesTask(seal);
}

Async<QByteArray> EditSession::saveBytesTask(bool seal) {
  beginRun();
  std::exception_ptr failure;
  QByteArray bytes;
  pendingAwaitsWrite_ = false;
  try {
    const PdfLock level = seal ? PdfLock::sealed : lock();
    const std::optional<quint32> copy = co_await pendingCopy();
    CopyCloser closer{copy};
    if (copy) {
      bytes = co_await api::pdfSaveBytesLocked(*copy, level);
      pendingAwaitsWrite_ = true;
      bytesRequestedAt_ = commits_;
    } else {
      co_await applyPending();
      if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
      const quint64 commitsAtRequest = commits_;
      bytes = co_await api::pdfSaveBytesLocked(doc_->handle(), level);
      bytesRequestedAt_ = commitsAtRequest;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  endRun(std::nullopt);
  if (failure) std::rethrow_exception(failure);
  co_return bytes;
}

QFuture<void> EditSession::savedAs(const std::optional<QString>& path, bool sealed) {
  return savedAsTask(path, sealed);
}

Async<void> EditSession::savedAsTask(std::optional<QString> path, bool sealed) {
  if (disposed_ || !doc_) co_return;
  if (path && !path->isEmpty() && QFileInfo::exists(*path)) {
    doc_->setLocation(*path);
    noteFileSeen();
  }
  if (std::exchange(pendingAwaitsWrite_, false)) {
    // The bytes held the pending items: the open document takes them now.
    beginRun();
    std::exception_ptr failure;
    try {
      const quint64 before = commits_;
      co_await applyPending();
      if (bytesRequestedAt_ && *bytesRequestedAt_ == before) bytesRequestedAt_ = commits_;
    } catch (...) {
      failure = std::current_exception();
      bytesRequestedAt_.reset();
    }
    endRun(std::nullopt);
    if (failure) std::rethrow_exception(failure);
  }
  // What was committed after the bytes were asked for is not in that file.
  if (!bytesRequestedAt_ || *bytesRequestedAt_ == commits_) changed_ = false;
  bytesRequestedAt_.reset();
  signatureUnsaved_ = false;
  writtenWithoutSignatures();
  if (sealed) sealedNow();
  notify();
}

Async<void> EditSession::refreshTitle(quint32 handle) {
  const PdfMetadata metadata = co_await api::pdfGetMetadata(handle);
  if (doc_ && doc_->handle() == handle) doc_->setMetaTitle(fromWire(metadata.title));
}

// --- sealing

QFuture<QByteArray> EditSession::sealedBytes() {
  if (disposed_ || !doc_) return refusedWith<QByteArray>(SessionStateError(QStringLiteral("geen document")));
  if (const auto refusal = busyRefusal()) return refusedWith<QByteArray>(SessionStateError(*refusal));
  if (lock() == PdfLock::sealed) return refusedWith<QByteArray>(DocumentLockedException(PdfLock::sealed, false));
  return sealedBytesTask();
}

Async<QByteArray> EditSession::sealedBytesTask() {
  beginRun();
  std::exception_ptr failure;
  QByteArray sealed;
  pendingAwaitsWrite_ = false;
  try {
    quint64 requestedAt = 0;
    sealed = co_await sealedCopy(requestedAt);
    // Made from a scratch copy: savedAs hands the items to the open document.
    pendingAwaitsWrite_ = hasPendingWork();
    bytesRequestedAt_ = requestedAt;
  } catch (...) {
    failure = std::current_exception();
  }
  endRun(std::nullopt);
  if (failure) std::rethrow_exception(failure);
  co_return sealed;
}

Async<QByteArray> EditSession::sealedCopy(quint64& requestedAt) {
  if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
  // The pending items go to the server in a scratch copy; they stay pending
  // here until the sealed file is written.
  const std::optional<quint32> copy = co_await pendingCopy();
  CopyCloser closer{copy};
  if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
  requestedAt = commits_;
  const QByteArray bytes = co_await api::pdfSaveBytes(copy ? *copy : doc_->handle());
  if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
  const QByteArray sealed = co_await services_.serverSeal(bytes, doc_->name(), doc_->pageCount());
  const PdfLockInfo info = co_await services_.inspectLock(sealed);
  if (!info.opened) throw SealException(QStringLiteral("Het verzegelde document van de server is niet te openen."));
  if (!info.sealed) {
    if (info.signatureCount > 0) {
      throw SealException(QStringLiteral("De server gaf een document terug dat nog bewerkt kan worden."));
    }
    throw SealException(QStringLiteral("De server gaf een document zonder digitale handtekening terug."));
  }
  co_return sealed;
}

QFuture<void> EditSession::saveSealed(bool overwrite) {
  if (disposed_ || !doc_ || !doc_->hasPath()) return refusedWith<void>(SessionStateError(kNoLocation));
  if (const auto refusal = busyRefusal()) return refusedWith<void>(SessionStateError(*refusal));
  if (lock() == PdfLock::sealed) return refusedWith<void>(DocumentLockedException(PdfLock::sealed, false));
  return saveSealedTask(overwrite);
}

Async<void> EditSession::saveSealedTask(bool overwrite) {
  beginRun();
  std::exception_ptr failure;
  std::optional<quint64> clearIf;
  try {
    // Asked before the server seals, and again right before the file is written.
    checkedTarget(overwrite);
    quint64 requestedAt = 0;
    const QByteArray sealed = co_await sealedCopy(requestedAt);
    if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
    const quint32 handle = doc_->handle();
    const LocalFile target = checkedTarget(overwrite);
    co_await api::pdfWriteFile(target.path(), sealed);
    noteWritten();
    // The file holds the pending items now: the open document takes them
    // before it takes the sealed bytes' signature.
    const quint64 before = commits_;
    co_await applyPending();
    clearIf = requestedAt == before ? commits_ : requestedAt;
    writtenWithoutSignatures();
    // The file holds the server's signature now; the open document takes
    // the sealed bytes too, so that a later export carries it.
    std::exception_ptr adoptFailure;
    try {
      const PdfLock level = co_await services_.adoptSignatures(handle, sealed);
      afterAdoption(handle, level);
    } catch (...) {
      adoptFailure = std::current_exception();
    }
    sealedNow();
    if (adoptFailure) std::rethrow_exception(adoptFailure);
  } catch (...) {
    failure = std::current_exception();
  }
  endRun(clearIf);
  if (failure) std::rethrow_exception(failure);
}

// --- snapshots and printing

QFuture<DocSnapshot> EditSession::snapshot() {
  if (disposed_ || !doc_) return refusedWith<DocSnapshot>(SessionStateError(QStringLiteral("geen document")));
  if (const auto refusal = busyRefusal()) return refusedWith<DocSnapshot>(SessionStateError(*refusal));
  return snapshotTask();
}

Async<DocSnapshot> EditSession::snapshotTask() {
  const quint32 live = doc_->handle();
  if (!hasPendingWork()) co_return DocSnapshot{live, false};
  const std::optional<quint32> copy = co_await pendingCopy();
  if (!copy) co_return DocSnapshot{live, false};
  co_return DocSnapshot{*copy, true};
}

bool EditSession::hasPendingWork() const {
  return !redactions_.isEmpty() ||
         std::any_of(placements_.begin(), placements_.end(), [](const PlacementPtr& p) { return !isBlankText(*p); });
}

void EditSession::writtenWithoutSignatures() {
  if (!signaturesRemoved()) return;
  // The version now on disk holds no signature: there is none left to put
  // back. The core keeps its removed flag, so later saves of the open
  // document still leave the old signature out.
  doc_->setSignatureState(PdfSignatureState{});
}

Async<std::optional<quint32>> EditSession::pendingCopy() {
  if (!hasPendingWork()) co_return std::nullopt;
  const PendingWork work = pendingWork();
  const QByteArray bytes = co_await api::pdfSaveBytes(doc_->handle());
  if (!doc_) throw SessionStateError(QStringLiteral("geen document"));
  // Saved bytes of a protected document are protected the same way: they
  // open with the password the document was opened with.
  const PdfDocumentInfo copy = co_await api::pdfOpenBytes(bytes, doc_->password());
  CopyCloser closer{copy.handle};
  // Called apart from the wait (GCC 12 and by-value coroutine arguments).
  Async<int> writing = writePendingInto(copy.handle, work);
  attachmentsGone_ = co_await writing;
  closer.handle.reset();
  co_return copy.handle;
}

Async<int> EditSession::writePendingInto(quint32 handle, PendingWork work) {
  for (const PlacementPtr& item : work.items) co_await writePlacement(handle, item);
  if (!work.fields.isEmpty()) co_await writeFormFields(handle, work.fields);
  if (work.marks.isEmpty()) co_return 0;
  co_return static_cast<int>(co_await RedactionMark::apply(handle, work.marks));
}

QFuture<std::optional<quint32>> EditSession::printDocument() {
  if (disposed_ || !doc_) {
    return refusedWith<std::optional<quint32>>(SessionStateError(QStringLiteral("geen document")));
  }
  return printTask();
}

Async<std::optional<quint32>> EditSession::printTask() {
  const DocSnapshot snapshot = co_await this->snapshot();
  SnapshotReleaser held{snapshot};
  const QString title = doc_ ? doc_->name() : QString();
  const std::optional<quint32> printed = co_await api::pdfPrint(snapshot.handle, title);
  co_return printed;
}

}  // namespace folvane::app
