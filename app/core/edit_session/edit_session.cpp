/*
 * Implements the session's base: its services, its cache of text answers, the lock rules and the
 * signature operations. The lock level and signature state live in the document, and the rules are
 * worked out from them at each call. An operation that alters them therefore writes the document
 * first and notifies last, so that listeners read the finished state. The private helpers that
 * drop cached answers or follow an adoption do not notify; their caller does.
 */
#include "core/edit_session/edit_session.h"

#include <QPromise>
#include <QQmlEngine>
#include <cmath>

#include "bridge/api/lock.h"
#include "bridge/api/text.h"
#include "core/edit_session/document_locked.h"
#include "core/edit_session/session_errors.h"
#include "core/fonts/font_service.h"
#include "core/signing/server_seal.h"

namespace folvane::app {

// Each lambda fetches FontService::instance() when it is called, so building the services does not
// touch the font service.
EditSession::Services EditSession::Services::standard() {
  Services s;
  s.removeSignatures = [](quint32 handle) { return api::pdfRemoveSignatures(handle); };
  s.restoreSignatures = [](quint32 handle) { return api::pdfRestoreSignatures(handle); };
  s.adoptSignatures = [](quint32 handle, const QByteArray& bytes) { return api::pdfAdoptSignatures(handle, bytes); };
  s.textFontLookup = [](const QString& family, bool bold, bool italic) {
    return FontService::instance().textFont(family, bold, italic);
  };
  s.documentFontLookup = [](const PdfTextItem& item) { return FontService::instance().documentFont(item); };
  s.wideFontLookup = [](const QString& text, const QString& builtin, bool bold, bool italic) {
    return FontService::instance().wideTextFont(text, builtin, bold, italic);
  };
  s.inspectLock = [](const QByteArray& bytes) { return api::pdfInspectLock(bytes); };
  s.serverSeal = [](const QByteArray& bytes, const QString& name, int pageCount) {
    return ServerSeal::seal(bytes, name, pageCount);
  };
  return s;
}

EditSession::EditSession(PdfDocument* doc, bool changed, QObject* parent, Services services)
    : QObject(parent), doc_(doc), changed_(changed), services_(std::move(services)) {
  // Without this the QML engine could take over a parentless session returned by an invokable and
  // garbage-collect it while C++ still uses it.
  QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
  // What the document read from its file, else the file as it is now.
  if (doc_) fileSeen_ = doc_->takeSeenAtOpening();
  if (!fileSeen_) noteFileSeen();
}

EditSession::~EditSession() = default;

void EditSession::notify() {
  if (!disposed_) emit changed();
}

void EditSession::dispose() {
  if (disposed_) return;
  // Set before the signal, so a listener that calls dispose() again returns at once. From here on
  // notify() is silent, hence the direct emit.
  disposed_ = true;
  emit changed();  // the last notification: listeners see it disposed
}

void EditSession::setBusy(bool busy) {
  if (disposed_ || busy == busy_) return;
  busy_ = busy;
  notify();
}

void EditSession::setChanged(bool changed) {
  if (disposed_ || changed == changed_) return;
  changed_ = changed;
  notify();
}

int EditSession::pageCount() const { return doc_ ? static_cast<int>(doc_->pageSizes().size()) : 0; }

bool EditSession::validPage(int page) const { return page >= 0 && page < pageCount(); }

// A page out of range gives a default QSizeF, whose sides are -1, and so 1 by 1 point; 0 by 842
// becomes 1 by 842. Callers can thus divide by either side.
QSizeF EditSession::pageSize(int page) const {
  const QSizeF size = doc_ ? doc_->pageSizes().value(page) : QSizeF();
  const auto side = [](double v) { return std::isfinite(v) && v > 0 ? v : 1.0; };
  return QSizeF(side(size.width()), side(size.height()));
}

// The future itself is cached, so a second call made before the answer arrives shares the running
// request.
QFuture<QList<PdfTextItem>> EditSession::textItems(int page) {
  auto it = textItemsCache_.find(page);
  if (it == textItemsCache_.end()) {
    it = textItemsCache_.insert(page, api::pdfTextItems(doc_ ? doc_->handle() : 0, static_cast<quint32>(page)));
  }
  return *it;
}

QFuture<QList<PdfTextBlock>> EditSession::textBlocks(int page) {
  auto it = textBlocksCache_.find(page);
  if (it == textBlocksCache_.end()) {
    it = textBlocksCache_.insert(page, api::pdfTextBlocks(doc_ ? doc_->handle() : 0, static_cast<quint32>(page)));
  }
  return *it;
}

// --- lock rules

PdfLock EditSession::lock() const { return doc_ ? doc_->lockLevel() : PdfLock::none; }

// Holds only while there is no lock: a locked PDF/A document is refused for its lock, which also
// decides the text of the exception.
bool EditSession::pdfaReadOnly() const {
  return doc_ && doc_->isPdfa() && !pdfaEditing_ && lock() == PdfLock::none;
}

bool EditSession::canEdit() const { return lock() == PdfLock::none && !pdfaReadOnly(); }

// signOnly refuses canEdit() but passes here; sealed and a read-only PDF/A refuse both.
bool EditSession::canSign() const { return lock() != PdfLock::sealed && !pdfaReadOnly(); }

// Removing signatures keeps their list and only sets the flag, so this and signaturesRemoved() are
// never both true, and both are false for a document without signatures.
bool EditSession::digitallySigned() const {
  return doc_ && !doc_->signatureState().signatures.empty() && !doc_->signatureState().removed;
}

bool EditSession::signaturesRemoved() const {
  return doc_ && !doc_->signatureState().signatures.empty() && doc_->signatureState().removed;
}

// digitallySigned() goes first because it also tests doc_ for null.
bool EditSession::canRemoveSignatures() const {
  return digitallySigned() && doc_->signatureState().removable && lock() == PdfLock::sealed;
}

// dirty() includes committed changes, so a single edit after the removal is enough to block
// restoring.
bool EditSession::canRestoreSignatures() const { return signaturesRemoved() && !dirty() && !busy_; }

// Answers none where the user can lift the restriction, by removing the signatures or enabling
// PDF/A editing. canEdit() still refuses in both cases, so none here is no permission to edit.
PdfLock EditSession::toolLock() const {
  if (canRemoveSignatures() || pdfaReadOnly()) return PdfLock::none;
  return lock();
}

bool EditSession::dirty() const { return !placements_.isEmpty() || !redactions_.isEmpty() || changed_; }

void EditSession::requireEdit() const {
  if (!canEdit()) throw DocumentLockedException(lock(), pdfaReadOnly());
}

// Without a document lock() is none and canEdit() is true, so requireEdit() alone would let the
// call through.
void EditSession::requireEditableDocument() const {
  if (!doc_ || disposed_) throw SessionStateError(QStringLiteral("geen document"));
  requireEdit();
}

// Under signOnly a saved signature can still be armed, but no mark or image.
bool EditSession::armAllowed(const Armed& armed) const {
  return canEdit() || (canSign() && std::holds_alternative<ArmedSignature>(armed));
}

// --- digital signatures and PDF/A

void EditSession::removeSignatures() {
  if (disposed_ || !canRemoveSignatures()) return;
  const PdfLock level = services_.removeSignatures(doc_->handle());
  PdfSignatureState state = doc_->signatureState();
  state.removed = true;
  doc_->setLockLevel(level);
  doc_->setSignatureState(state);
  // Should the lock drop to none, pdfaReadOnly() would otherwise keep a PDF/A document closed to
  // editing.
  pdfaEditing_ = true;
  notify();
}

void EditSession::restoreSignatures() {
  if (disposed_ || !canRestoreSignatures()) return;
  const PdfLock level = services_.restoreSignatures(doc_->handle());
  PdfSignatureState state = doc_->signatureState();
  state.removed = false;
  doc_->setLockLevel(level);
  doc_->setSignatureState(state);
  // The restored lock may forbid what was armed, selected or being edited, so none of it is
  // carried over.
  armed_.reset();
  selectedId_.reset();
  textTarget_.reset();
  editingId_.reset();
  notify();
}

void EditSession::forgetDocumentAnswers() {
  textItemsCache_.clear();
  textBlocksCache_.clear();
  commentCache_.clear();
  pendingTexts_.clear();
}

QFuture<void> EditSession::adoptSignatures(const QByteArray& bytes) {
  if (disposed_ || !doc_) {
    // The refusal travels in an already finished future, so callers handle it the same way as a
    // failed adoption.
    QPromise<void> refused;
    refused.start();
    refused.setException(std::make_exception_ptr(UserError(QStringLiteral("geen document"))));
    refused.finish();
    return refused.future();
  }
  const quint32 handle = doc_->handle();
  QPointer<EditSession> self(this);
  // Runs in the session's thread. The session may have been disposed or the document destroyed
  // during the call, so both are tested again. If the call fails this step is skipped and the
  // returned future carries the exception.
  return services_.adoptSignatures(handle, bytes).then(this, [self, handle](PdfLock level) {
    if (!self || self->disposed_ || !self->doc_) return;
    self->afterAdoption(handle, level);
    self->notify();
  });
}

void EditSession::afterAdoption(quint32 handle, PdfLock level) {
  if (!doc_) return;
  doc_->setLockLevel(level);
  // Read anew from the core, as the adopted bytes bring their own signatures; removing and
  // restoring only flip a flag.
  doc_->setSignatureState(api::pdfSignatureState(handle));
  armed_.reset();
  selectedId_.reset();
  textTarget_.reset();
  editingId_.reset();
  // The core holds the signed bytes under the same handle now: what was
  // read of the former document no longer holds.
  forgetDocumentAnswers();
  doc_->invalidateRenders();
}

void EditSession::forgetText(std::optional<int> page) {
  if (!page) {
    textItemsCache_.clear();
    textBlocksCache_.clear();
    return;
  }
  textItemsCache_.remove(*page);
  textBlocksCache_.remove(*page);
}

// Goes further than forgetDocumentAnswers(), which leaves the revision and the selected comment
// alone.
void EditSession::forgetComments() {
  commentCache_.clear();
  ++commentsRevision_;
  selectedCommentKey_.reset();
}

// Lifts only the PDF/A restriction; a lock on the document still makes canEdit() false.
void EditSession::enablePdfaEditing() {
  if (disposed_ || pdfaEditing_) return;
  pdfaEditing_ = true;
  notify();
}

}  // namespace folvane::app
