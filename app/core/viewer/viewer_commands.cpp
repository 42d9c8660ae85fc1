// The viewer's commands on the whole document: print, compress, recognise
// text, merge, reorder pages, properties, compare, sign with a certificate,
// send for signing and the signing status. Each one refuses silently while
// a save or print runs, opens its dialog, and reports the outcome.
#include <QFileInfo>

#include "core/async/failure_text.h"
#include "core/edit_session/edit_session.h"
#include "core/shell/opened_document.h"
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

namespace {

// Takes one trailing ".pdf" off in whatever case, so "Plan.PDF" gives "Plan" and a proposed name
// such as "Plan (verkleind).pdf" does not carry the extension twice.
QString baseNameOf(const QString& name) {
  QString base = name;
  if (base.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) base.chop(4);
  return base;
}

}  // namespace

// --- availability

bool ViewerFlows::canCompress() const { return static_cast<bool>(dialogs_.compress) && editableOrUnlockable(); }
// A service is tested for being set before it is called, here and in the checks below, because
// calling an empty std::function throws.
bool ViewerFlows::canRecognizeText() const {
  return static_cast<bool>(dialogs_.recognizeText) && services_.ocrAvailable && services_.ocrAvailable() &&
         editableOrUnlockable();
}
bool ViewerFlows::canMerge() const { return static_cast<bool>(dialogs_.merge); }
bool ViewerFlows::canPrint() const { return services_.canPrint && services_.canPrint(); }
// Needs a session with at least two pages, since one page has no other order; reorderPagesTask
// tests the page count again when it runs.
bool ViewerFlows::canReorderPages() const {
  EditSession* s = session();
  return static_cast<bool>(dialogs_.reorderPages) && s && s->pageCount() > 1 && editableOrUnlockable();
}
bool ViewerFlows::canShowProperties() const { return static_cast<bool>(dialogs_.properties); }
bool ViewerFlows::canCompare() const { return static_cast<bool>(dialogs_.compare); }
bool ViewerFlows::canSignWithCertificate() const {
  return static_cast<bool>(dialogs_.certificate) && services_.certificateAvailable &&
         services_.certificateAvailable() && editableOrUnlockable();
}
bool ViewerFlows::canRequestSignatures() const {
  return static_cast<bool>(dialogs_.sendForSigning) && services_.maySendForSigning &&
         services_.maySendForSigning() && editableOrUnlockable();
}
bool ViewerFlows::canShowSigningStatus() const {
  return static_cast<bool>(dialogs_.envelopes) && services_.maySendForSigning && services_.maySendForSigning();
}

// --- print

QFuture<void> ViewerFlows::printFlow() { return printTask(); }

Async<void> ViewerFlows::printTask() {
  EditSession* s = session();
  // No co_await stands between this test and setting printing_, so a second print started while
  // the first one waits leaves here.
  if (!s || disposed() || printing_ || s->busy() || !services_.print) co_return;
  stopEdits();
  printing_ = true;
  emit printingChanged();
  try {
    const std::optional<quint32> pages = co_await services_.print(*s);
    // No page count means there is nothing to announce: printed stays empty and neither notice
    // below is shown. The file is asked for only after the print service has finished with a
    // count.
    const PrintedFile printed = pages && services_.printedFile ? services_.printedFile() : PrintedFile{};
    // A chosen link is named with the file it led to, which was written.
    const bool linked = !printed.written.isEmpty() && printed.written != printed.chosen &&
                        QFileInfo(printed.chosen).isSymLink();
    // The written path is passed on only when the chosen one is a symbolic link and the two
    // differ; otherwise the notice is built from the chosen path alone.
    const QString file = linkedName(printed.chosen, linked ? std::optional<QString>(printed.written) : std::nullopt);
    // A chosen path marks a print to a PDF file, an empty one a print to the printer. One page has
    // its own wording in both notices.
    if (pages && !printed.chosen.isEmpty()) {
      toast(*pages == 1 ? QStringLiteral("1 pagina als PDF opgeslagen in %1").arg(file)
                        : QStringLiteral("%1 pagina's als PDF opgeslagen in %2").arg(*pages).arg(file));
    } else if (pages) {
      toast(*pages == 1 ? QStringLiteral("1 pagina naar de printer gestuurd")
                        : QStringLiteral("%1 pagina's naar de printer gestuurd").arg(*pages));
    }
  } catch (...) {
    toast(QStringLiteral("Printen mislukt: ") + failureText(std::current_exception()));
  }
  // Reached after success and after a caught failure alike. If it were skipped, the test at the
  // top would refuse each later print.
  printing_ = false;
  emit printingChanged();
}

// --- compress

QFuture<void> ViewerFlows::compressFlow() { return compressTask(); }

// Goes through the refusals, then hands the dialog two callbacks: load fetches the document's
// bytes when the dialog wants them, save stores the result through storeCompressed. The task
// itself neither compresses nor writes, and the open document is not replaced by the smaller copy.
Async<void> ViewerFlows::compressTask() {
  EditSession* s = session();
  if (!s || disposed() || guarded() || !dialogs_.compress) co_return;
  // This refusal and the next come before ensureEditable, so nobody goes through that step for a
  // document that would be turned down anyway. A lock whose signatures can be removed passes.
  if (s->lock() != PdfLock::none && !s->canRemoveSignatures()) {
    toast(QStringLiteral("Een verzegeld of vergrendeld document kan niet worden verkleind: het slot zou eraf gaan."));
    co_return;
  }
  if (s->doc() && s->doc()->isProtected()) {
    toast(QStringLiteral("Een document met een wachtwoord kan hier niet worden verkleind."));
    co_return;
  }
  // The viewer may have been disposed of during the wait, so disposed() is asked again, and from
  // here on session() is read afresh instead of using s.
  if (!co_await ensureEditable() || disposed()) co_return;
  if (session()->hasRedactions()) {
    toast(QStringLiteral("Sla het zwartmaken eerst op; daarna kun je het document verkleinen."));
    co_return;
  }
  // The callbacks belong to the dialog and may be called after the session or this object is gone.
  // The QPointers are null by then, so load answers empty bytes and save answers false.
  QPointer<EditSession> held(session());
  QPointer<ViewerFlows> self(this);
  const QString proposed = baseNameOf(held->doc()->name()) + QStringLiteral(" (verkleind).pdf");
  auto load = [held]() -> QFuture<QByteArray> {
    if (!held) return QtFuture::makeReadyFuture(QByteArray());
    return held->saveBytes();
  };
  auto save = [self, proposed](const QByteArray& bytes) -> QFuture<bool> {
    if (!self) return QtFuture::makeReadyFuture(false);
    return self->storeCompressed(proposed, bytes);
  };
  // Unchanged, the document is its file: the result compares with the file's size.
  std::optional<quint64> fileSize;
  // With unsaved changes or without a path fileSize stays empty, because the file on disk would
  // then not match the bytes that load delivers.
  if (held->doc()->hasPath() && !held->dirty()) {
    const QFileInfo file(held->doc()->path());
    if (file.isFile()) fileSize = static_cast<quint64>(file.size());
  }
  try {
    QFuture<void> shown = dialogs_.compress(std::move(load), std::move(save), fileSize);
    co_await shown;
  } catch (...) {
    toast(QStringLiteral("Verkleinen mislukt: ") + failureText(std::current_exception()));
  }
}

QFuture<bool> ViewerFlows::storeCompressed(QString proposed, QByteArray bytes) {
  return storeCompressedTask(std::move(proposed), std::move(bytes));
}

// The arguments are taken by value so that they live in the coroutine: the save callback only has
// a reference to the bytes, which need not outlast the first suspension.
Async<bool> ViewerFlows::storeCompressedTask(QString proposed, QByteArray bytes) {
  auto copy = saveCopy(QStringLiteral("Verkleinde PDF opslaan"), proposed, bytes);
  const auto written = co_await copy;
  // Nothing written is reported to the dialog as false, without a notice of its own. An exception
  // is not caught here but left to the caller's future.
  if (!written) co_return false;
  toast(QStringLiteral("Verkleinde kopie opgeslagen als ") + written->noticeName());
  co_return true;
}

// --- recognise text

QFuture<void> ViewerFlows::recognizeTextFlow() { return recognizeTextTask(); }

Async<void> ViewerFlows::recognizeTextTask() {
  if (disposed() || guarded() || !dialogs_.recognizeText) co_return;
  if (!co_await ensureEditable() || disposed()) co_return;
  stopEdits();
  try {
    const std::optional<int> words = co_await dialogs_.recognizeText();
    // No value ends the command silently. Zero is a finished run: the selection is still dropped
    // and the search refreshed, and the notice says that no text was found.
    if (!words || disposed()) co_return;
    emit selectionDropped();
    if (services_.refreshSearch) services_.refreshSearch();
    toast(*words == 0 ? QStringLiteral("Geen tekst gevonden op de gekozen pagina's.")
                      : (*words == 1 ? QStringLiteral("1 woord") : QStringLiteral("%1 woorden").arg(*words)) +
                            QStringLiteral(" herkend: het document is nu doorzoekbaar. Sla het op om dit te bewaren."));
  } catch (...) {
    toast(QStringLiteral("Tekst herkennen mislukt: ") + failureText(std::current_exception()));
  }
}

// --- merge

QFuture<void> ViewerFlows::mergeFlow() { return mergeTask(); }

Async<void> ViewerFlows::mergeTask() {
  if (disposed() || guarded() || !dialogs_.merge) co_return;
  if (!co_await ensureEditable() || disposed()) co_return;
  stopEdits();
  try {
    const std::shared_ptr<PdfDocument> merged = co_await dialogs_.merge();
    // Null means there is no merged document, which ends the command without a notice. The open
    // document is left as it was in either case, as the result goes out through openMerged.
    if (!merged || disposed()) co_return;
    toast(QStringLiteral("Samengevoegd tot ") +
          (merged->pageCount() == 1 ? QStringLiteral("1 pagina") : QStringLiteral("%1 pagina's").arg(merged->pageCount())) +
          QStringLiteral(". Sla het document op om het te bewaren."));
    // The new viewer takes the document over; until then it is this one's.
    auto* opened = new OpenedDocument({merged, std::nullopt, merged->name(), merged->pageCount(),
                                       [merged] { merged->close(); }, true});
    // As a child it is deleted with this object if no receiver gives it another parent. Its close
    // callback holds a share of merged, so the document lives at least as long as that callback.
    opened->setParent(this);
    emit openMerged(opened);
  } catch (...) {
    toast(QStringLiteral("Samenvoegen mislukt: ") + failureText(std::current_exception()));
  }
}

// --- reorder pages

QFuture<void> ViewerFlows::reorderPagesFlow() { return reorderPagesTask(); }

Async<void> ViewerFlows::reorderPagesTask() {
  EditSession* s = session();
  if (!s || disposed() || guarded() || !dialogs_.reorderPages || s->pageCount() <= 1) co_return;
  if (!co_await ensureEditable() || disposed()) co_return;
  stopEdits();
  // Read before the dialog opens, as the page number must be in the old order for the look-up
  // below.
  const int current = viewer_->canvas()->currentPage();
  const std::optional<QList<int>> order = co_await dialogs_.reorderPages(session()->pageCount(), current);
  if (!order || disposed()) co_return;
  // The order lists old page indices by new position, so the place of the current page in it is
  // its new index: with {2, 0, 1} and old page 0 current, target is 1.
  const int target = static_cast<int>(order->indexOf(current));
  try {
    // The session is reordered before anything else is told. On failure the task returns from the
    // catch, so the selection, the viewer's page and the search stay with the old order.
    co_await session()->reorderPages(*order);
  } catch (...) {
    toast(QStringLiteral("Pagina's verplaatsen mislukt: ") + failureText(std::current_exception()));
    co_return;
  }
  if (disposed()) co_return;
  emit selectionDropped();
  viewer_->pagesReordered(target);
  if (services_.refreshSearch) services_.refreshSearch();
  toast(QStringLiteral("Pagina's staan in de nieuwe volgorde. Sla het document op om dit te bewaren."));
}

// --- properties and compare

QFuture<void> ViewerFlows::propertiesFlow() { return propertiesTask(); }

Async<void> ViewerFlows::propertiesTask() {
  if (disposed() || guarded() || !dialogs_.properties) co_return;
  stopEdits();
  try {
    const bool changed = co_await dialogs_.properties();
    // False ends without a notice, so the location and the message about saving follow only a real
    // change.
    if (changed && !disposed()) {
      viewer_->followLocation();
      toast(QStringLiteral("Eigenschappen gewijzigd. Sla het document op om dit te bewaren."));
    }
  } catch (...) {
    toast(QStringLiteral("Eigenschappen lezen mislukt: ") + failureText(std::current_exception()));
  }
}

QFuture<void> ViewerFlows::compareFlow() { return compareTask(); }

Async<void> ViewerFlows::compareTask() {
  if (disposed() || guarded() || !dialogs_.compare) co_return;
  stopEdits();
  try {
    co_await dialogs_.compare();
  } catch (...) {
    toast(QStringLiteral("Vergelijken mislukt: ") + failureText(std::current_exception()));
  }
}

// --- certificate signing

QFuture<void> ViewerFlows::signWithCertificateFlow() { return signWithCertificateTask(); }

// Signs a copy of the bytes and lets the open document follow last. The order is: refusals,
// certificate, bytes, signature, check, save, adoption. Until the signed copy has been written the
// session takes over nothing from it, so declining the save dialog or a failed signature leaves
// the document open without the signature.
Async<void> ViewerFlows::signWithCertificateTask() {
  EditSession* s = session();
  if (!s || disposed() || guarded() || !dialogs_.certificate) co_return;
  const PdfLock lock = s->lock();
  if (lock != PdfLock::none && !s->canRemoveSignatures()) {
    toast(lock == PdfLock::sealed
              ? QStringLiteral("Dit document is al ondertekend en vergrendeld.")
              : QStringLiteral("Dit document is verstuurd om te tekenen; zet je handtekening met Tekenen en sla het op."));
    co_return;
  }
  if (s->doc() && s->doc()->isProtected()) {
    toast(QStringLiteral("Een document met een wachtwoord kan hier niet worden ondertekend. Vraag wie het je "
                         "stuurde om een versie zonder wachtwoord."));
    co_return;
  }
  if (s->hasRedactions()) {
    toast(QStringLiteral("Sla het zwartmaken eerst op; daarna kun je het document ondertekenen."));
    co_return;
  }
  if (!co_await ensureEditable() || disposed()) co_return;
  stopEdits();
  const std::optional<CertificateChoice> choice = co_await dialogs_.certificate();
  if (!choice || disposed()) co_return;
  QString name = choice->certificate.name();
  if (name.isEmpty()) name = QStringLiteral("(naamloos certificaat)");
  toast(QStringLiteral("Ondertekenen als ") + name + QStringLiteral("…"));
  try {
    const QByteArray bytes = co_await session()->saveBytes();
    const QByteArray signedBytes = co_await services_.certificateSign(bytes, *choice);
    // The signer's output is inspected before it is offered for saving: it must open and hold at
    // least one signature. The exception thrown otherwise lands in the catch below and becomes the
    // notice.
    const PdfLockInfo check = co_await services_.inspectLock(signedBytes);
    if (!check.opened || check.signatureCount == 0) throw UserError(QStringLiteral("de ondertekende PDF is niet in orde"));
    const QString proposed = baseNameOf(session()->doc()->name()) + QStringLiteral(" (ondertekend).pdf");
    auto copy = saveCopy(QStringLiteral("Ondertekend document opslaan"), proposed, signedBytes);
    const auto written = co_await copy;
    // Returns before savedAs and adoptSignatures, so the signed bytes are dropped and the open
    // document does not count as signed.
    if (!written) {
      toast(QStringLiteral("Niet opgeslagen: er is geen ondertekend document bewaard."));
      co_return;
    }
    const std::optional<QString> path = written->path;
    // The open document takes the pending items the signed bytes hold
    // before it takes the signed bytes themselves.
    auto adopted = savedAs(*written, false);
    co_await adopted;
    co_await session()->adoptSignatures(signedBytes);
    overwriteConfirmed_ = false;
    afterSeal();
    addRecent(path);
    viewer_->followLocation();
    toast(QStringLiteral("Ondertekend als ") + name + QStringLiteral(" en opgeslagen als ") + written->noticeName());
  } catch (...) {
    // The core's reasons start with what failed; the notice says it once.
    QString reason = plain(failureText(std::current_exception()));
    // The prefix is 14 characters long with its colon and space, so "ondertekenen: geen sleutel"
    // becomes "geen sleutel" behind the notice's own "Ondertekenen mislukt: ". The two lengths
    // must change together.
    if (reason.startsWith(QStringLiteral("ondertekenen: "))) reason = reason.mid(14);
    toast(QStringLiteral("Ondertekenen mislukt: ") + reason);
  }
}

// --- sending for signing

QFuture<void> ViewerFlows::requestSignaturesFlow() { return requestSignaturesTask(); }

Async<void> ViewerFlows::requestSignaturesTask() {
  // The same permission that canRequestSignatures tests is asked again at the moment of running,
  // since it may have changed after the command was enabled.
  if (!services_.maySendForSigning || !services_.maySendForSigning()) co_return;
  if (disposed() || guarded() || !dialogs_.sendForSigning) co_return;
  if (!co_await ensureEditable() || disposed()) co_return;
  stopEdits();
  if (session()->hasRedactions()) {
    toast(QStringLiteral("Sla het zwartmaken eerst op; daarna kun je het document laten ondertekenen."));
    co_return;
  }
  // Name, title and page count are fixed here, but the bytes are made only when the dialog calls
  // request.bytes. A session that is gone by then yields empty bytes.
  QPointer<EditSession> held(session());
  SendForSigningRequest request;
  request.name = held->doc()->name();
  request.title = held->doc()->title();
  request.pageCount = held->pageCount();
  request.bytes = [held]() -> QFuture<QByteArray> {
    if (!held) return QtFuture::makeReadyFuture(QByteArray());
    return held->saveBytes();
  };
  try {
    const std::optional<int> signers = co_await dialogs_.sendForSigning(request);
    if (!signers || disposed()) co_return;
    // The plural "s" is added for any count but one: 1 gives "1 ondertekenaar", 3 gives "3
    // ondertekenaars".
    toast(QStringLiteral("Verstuurd naar %1 ondertekenaar").arg(*signers) +
          (*signers == 1 ? QString() : QStringLiteral("s")) +
          QStringLiteral(". Je krijgt een mail als iedereen heeft getekend."));
  } catch (...) {
    toast(QStringLiteral("Versturen mislukt: ") + failureText(std::current_exception()));
  }
}

QFuture<void> ViewerFlows::signingStatusFlow() { return signingStatusTask(); }

// Uses no session and does not ask guarded(), unlike the other commands that open a dialog, so
// neither a missing session nor that check holds it back.
Async<void> ViewerFlows::signingStatusTask() {
  if (disposed() || !dialogs_.envelopes) co_return;
  try {
    co_await dialogs_.envelopes();
  } catch (...) {
    toast(QStringLiteral("Ondertekenverzoeken tonen mislukt: ") + failureText(std::current_exception()));
  }
}

}  // namespace folvane::app
