// The viewer's flows: their state, the lock facts shown by the banner and
// the chip, and the lock operations (unlocking signed documents, restoring
// their signatures, enabling PDF/A editing).
#include "core/viewer/viewer_flows.h"

#include "core/async/failure_text.h"
#include "core/edit_session/edit_session.h"
#include "core/viewer/qml_flow_dialogs.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

ViewerFlows::ViewerFlows(ViewerState* viewer, QObject* parent)
    : QObject(parent), viewer_(viewer), services_(Services::standard()), qmlDialogs_(new QmlFlowDialogs(this)) {
  dialogs_ = qmlDialogs_->dialogs();
  // What the viewer offers depends on the document and on its session's state
  // (pages, locks): the toolbar's buttons and the keys follow both.
  if (viewer_) {
    connect(viewer_, &ViewerState::documentChanged, this, [this] {
      // The watch moves along with the document: without dropping the old connection, an earlier
      // session that still lives would keep announcing changes.
      disconnect(sessionWatch_);
      if (EditSession* s = session()) sessionWatch_ = connect(s, &EditSession::changed, this, &ViewerFlows::availabilityChanged);
      emit availabilityChanged();
    });
  }
  services_.refreshSearch = [viewer] { viewer->refreshSearch(); };
}

ViewerFlows::~ViewerFlows() = default;

void ViewerFlows::setServices(Services services) {
  // Replaces the whole set, including the refreshSearch the constructor added; a caller that still
  // needs it must supply it.
  services_ = std::move(services);
  emit availabilityChanged();
}

// Only the questions change; qmlDialogs() keeps returning the object made in the constructor.
void ViewerFlows::setDialogs(ViewerFlowDialogs dialogs) {
  dialogs_ = std::move(dialogs);
  emit availabilityChanged();
}

// viewer_ becomes null once the viewer is destroyed, while its leave guard can report disposal
// earlier. Flows ask this again after each wait.
bool ViewerFlows::disposed() const { return !viewer_ || viewer_->leaveGuard()->disposed(); }

EditSession* ViewerFlows::session() const { return viewer_ ? viewer_->session() : nullptr; }

// No session counts as guarded too, so a command without a document stops here as well.
bool ViewerFlows::guarded() const {
  EditSession* s = session();
  return !s || s->busy() || printing_;
}

void ViewerFlows::toast(const QString& text) {
  if (!disposed()) emit viewer_->notice(text);
}

void ViewerFlows::stopEdits() {
  if (EditSession* s = session()) {
    s->stopTextEdit();
    s->stopPlacementTextEdit();
  }
}

// Takes off one prefix at most: "Bad state: Exception: x" becomes "Exception: x". Text without a
// listed prefix comes back unchanged.
QString ViewerFlows::plain(const QString& text) {
  for (const char* prefix : {"Exception: ", "Bad state: ", "PDF-fout: "}) {
    const QString p = QString::fromLatin1(prefix);
    if (text.startsWith(p)) return text.mid(p.size());
  }
  return text;
}

// --- lock facts

LockFacts ViewerFlows::lockFacts() const {
  // Without a session the facts keep their defaults; with a session but no document, only the
  // document's own fields do.
  LockFacts f;
  EditSession* s = session();
  if (!s) return f;
  if (PdfDocument* doc = s->doc()) {
    f.signatures = doc->signatureState().signatures;
    f.removed = doc->signatureState().removed;
    f.pdfa = doc->pdfa();
    f.formLeftOut = doc->formLeftOut();
  }
  f.dirty = s->dirty();
  f.canEdit = s->canEdit();
  f.pdfaReadOnly = s->pdfaReadOnly();
  f.canRemoveSignatures = s->canRemoveSignatures();
  f.canRestoreSignatures = s->canRestoreSignatures();
  f.lock = s->lock();
  return f;
}

QVariantMap ViewerFlows::banner(bool narrow) const { return lockBanner(lockFacts(), narrow); }

QVariantMap ViewerFlows::chip() const { return signatureChip(lockFacts()); }

QVariantMap ViewerFlows::signatureDialogTexts(bool editing) const { return signatureDialog(lockFacts(), editing); }

QString ViewerFlows::pdfaQuestion() const { return pdfaQuestionText(lockFacts().pdfa); }

// Holds when editing is possible now or ensureEditable has a question to ask for it; the user can
// still decline.
bool ViewerFlows::editableOrUnlockable() const {
  EditSession* s = session();
  return s && (s->canEdit() || s->canRemoveSignatures() || s->pdfaReadOnly());
}

// --- locks

void ViewerFlows::enablePdfaEditing(bool quiet) {
  EditSession* s = session();
  if (!s || disposed()) return;
  s->enablePdfaEditing();
  emit locksChanged();
  if (!quiet) toast(QStringLiteral("Bewerken ingeschakeld. Met Opslaan als blijft het PDF/A-origineel bewaard."));
}

QFuture<bool> ViewerFlows::ensureEditable() { return ensureEditableTask(); }

Async<bool> ViewerFlows::ensureEditableTask() {
  // The order decides which question comes: when signatures can be removed and PDF/A is read-only
  // too, only the signature question is asked.
  EditSession* s = session();
  if (!s || disposed()) co_return false;
  if (s->canEdit()) co_return true;
  if (s->canRemoveSignatures()) co_return co_await unlockSigned(true);
  if (s->pdfaReadOnly()) {
    if (!dialogs_.confirmPdfaEditing) co_return false;
    const bool yes = co_await dialogs_.confirmPdfaEditing();
    if (!yes || disposed()) co_return false;
    enablePdfaEditing(true);
    // Asks the session again, because s was fetched before the wait; quiet, as the edit that asked
    // follows directly.
    co_return session()->canEdit();
  }
  toast(lockedRefusal(s->lock()));
  co_return false;
}

QFuture<bool> ViewerFlows::unlockSigned(bool editing) { return unlockSignedTask(editing); }

Async<bool> ViewerFlows::unlockSignedTask(bool editing) {
  if (guarded() || disposed() || !dialogs_.signature) co_return false;
  const std::optional<SignatureChoice> choice = co_await dialogs_.signature(editing);
  if (disposed() || !choice) co_return false;
  // Restoring leaves the document locked, so the caller is told it may not edit.
  if (*choice == SignatureChoice::restore) {
    restoreSigned();
    co_return false;
  }
  try {
    // When removal throws, locksChanged is not emitted and the caller gets false, with the reason
    // in a notice.
    session()->removeSignatures();
  } catch (...) {
    toast(QStringLiteral("Ontgrendelen mislukt: ") + plain(failureText(std::current_exception())));
    co_return false;
  }
  emit locksChanged();
  if (!editing) toast(QStringLiteral("Handtekening eraf gehaald: je kunt het document nu bewerken."));
  // Answers with canEdit rather than plain true, since another lock may remain after the
  // signatures are gone.
  co_return session()->canEdit();
}

void ViewerFlows::restoreSigned() {
  EditSession* s = session();
  if (!s || disposed()) return;
  try {
    // On failure the tool and the selection stay as they were; afterSeal runs only once the
    // signatures are back.
    s->restoreSignatures();
  } catch (...) {
    toast(QStringLiteral("Terugzetten mislukt: ") + plain(failureText(std::current_exception())));
    return;
  }
  afterSeal();
  toast(QStringLiteral("Handtekening teruggezet: het document is weer ondertekend en op slot."));
}

void ViewerFlows::afterSeal() {
  if (disposed()) return;
  // Tool and selection are reset before locksChanged, so directly connected listeners already find
  // the viewer in reading mode.
  viewer_->setTool(ViewerTool::read);
  if (EditSession* s = session()) s->select(std::optional<QString>());
  emit selectionDropped();
  emit locksChanged();
}

}  // namespace folvane::app
