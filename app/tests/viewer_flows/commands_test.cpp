// The document commands and the lock operations: preconditions, the
// dialogs they open and what they report.
#include <QSignalSpy>

#include "core/shell/opened_document.h"
#include "core/viewer/qml_flow_dialogs.h"
#include "viewer_flows/flows_fixture.h"

namespace folvane::app::test {
namespace {

// A document with one verified, trusted signature. Whether that signature may be taken off is set
// apart from the lock: the refusals below pass false, while the unlock test passes true and gets
// canRemoveSignatures() from it.
FakeDocumentRecipe signedRecipe(bool removable, PdfLock lock = PdfLock::sealed) {
  FakeDocumentRecipe r;
  PdfSignatureInfo info;
  info.signer = "Anna";
  info.verified = true;
  info.trusted = true;
  r.signatures.signatures = {info};
  r.signatures.removable = removable;
  r.lock = lock;
  return r;
}

TEST(Print, ReportsPagesCancelAndErrors) {
  struct Case {
    const char* name;
    // A count is a finished print, an empty optional a cancelled one, and a failed future an error
    // whose text ends up in the notice.
    std::function<QFuture<std::optional<quint32>>()> answer;
    QString file;  // where the print went; empty: a printer
    QStringList notices;
  };
  const Case cases[] = {
      {"one page", [] { return succeeded(std::optional<quint32>(1)); }, {}, {"1 pagina naar de printer gestuurd"}},
      {"three pages", [] { return succeeded(std::optional<quint32>(3)); }, {}, {"3 pagina's naar de printer gestuurd"}},
      {"one page to a file", [] { return succeeded(std::optional<quint32>(1)); }, "/tmp/uit/afdruk.pdf",
       {"1 pagina als PDF opgeslagen in /tmp/uit/afdruk.pdf"}},
      {"three pages to a file", [] { return succeeded(std::optional<quint32>(3)); }, "/tmp/uit/afdruk.pdf",
       {"3 pagina's als PDF opgeslagen in /tmp/uit/afdruk.pdf"}},
      {"cancelled", [] { return succeeded(std::optional<quint32>()); }, "/tmp/uit/afdruk.pdf", {}},
      {"error",
       [] { return failedWith<std::optional<quint32>>(UserError(QStringLiteral("printer weg"))); }, {},
       {"Printen mislukt: printer weg"}},
  };
  for (const Case& c : cases) {
    // A fresh fixture per row, because notices pile up in it and the rows compare the whole list.
    FlowsFixture f;
    f.printAnswer = c.answer;
    // Chosen and written path are the same here, so no row gets the wording for a link.
    f.printedFile = {c.file, c.file};
    f.run(f.flows()->printFlow());
    EXPECT_EQ(f.notices, c.notices) << c.name;
    // Checked after a cancel and an error too: a flag left on would keep blocking the other
    // commands.
    EXPECT_FALSE(f.flows()->printing()) << c.name;
  }
}

// A link chosen as the file is named with the file it led to, which the
// print wrote; a chosen file reached through a linked folder is named as
// chosen, as Save as does.
TEST(Print, ANoticeAfterPrintingToALinkNamesTheFileWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString target = dir.filePath(QStringLiteral("doel.pdf"));
  const QString link = dir.filePath(QStringLiteral("koppeling.pdf"));
  const QString folderLink = dir.filePath(QStringLiteral("map"));
  {
    // The scope closes the empty target before the links to it are made.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(target, link));
  // This link leads to the temporary folder itself, so map/doel.pdf and doel.pdf are one file
  // under two paths.
  ASSERT_TRUE(QFile::link(dir.path(), folderLink));
  // In the second row the chosen and written paths differ as text, yet the notice must not speak
  // of a link. Comparing the two strings is therefore not enough: what counts is whether the
  // chosen file is itself a link.
  const struct {
    QString chosen, written, notice;
  } cases[] = {
      {link, target, "3 pagina's als PDF opgeslagen in " + link + ", een koppeling naar " + target},
      {folderLink + "/doel.pdf", target, "3 pagina's als PDF opgeslagen in " + folderLink + "/doel.pdf"},
      {target, target, "3 pagina's als PDF opgeslagen in " + target},
  };
  for (const auto& c : cases) {
    FlowsFixture f;
    f.printAnswer = [] { return succeeded(std::optional<quint32>(3)); };
    // The scripted print writes nothing; these two paths are just what the flow is told
    // afterwards.
    f.printedFile = {c.chosen, c.written};
    f.run(f.flows()->printFlow());
    EXPECT_EQ(f.notices, QStringList{c.notice});
  }
}

TEST(Print, APrintRunningBlocksTheOtherCommands) {
  FlowsFixture f;
  // A started promise without a result keeps the print running until the test finishes it below.
  auto promise = std::make_shared<QPromise<std::optional<quint32>>>();
  promise->start();
  int prints = 0;
  // The promise is shared by value so that the future stays valid; the counter shows how often the
  // print service was really reached.
  f.printAnswer = [promise, &prints] {
    ++prints;
    return promise->future();
  };
  f.flows()->print();
  f.flows()->print();  // Ctrl+P again: nothing
  EXPECT_EQ(prints, 1);
  // Both flows must finish at once although the print is still open, since run() waits for them.
  // An empty list of questions shows that they stopped before reaching a dialog.
  f.run(f.flows()->compareFlow());
  f.run(f.flows()->unlockSigned(false));
  EXPECT_TRUE(f.script->asked.isEmpty());
  promise->addResult(std::optional<quint32>(2));
  promise->finish();
  // print() hands back no future to wait for, so the event loop gets its turn before the notices
  // are read.
  folvane::test::settle();
  EXPECT_EQ(f.notices, QStringList{"2 pagina's naar de printer gestuurd"});
}

TEST(Compress, LockedAndRedactedDocumentsAreRefused) {
  // The lock is the default, sealed, and the signature cannot be removed.
  FlowsFixture sealed(signedRecipe(false));
  sealed.run(sealed.flows()->compressFlow());
  EXPECT_EQ(sealed.notices,
            QStringList{"Een verzegeld of vergrendeld document kan niet worden verkleind: het slot zou eraf gaan."});
  EXPECT_TRUE(sealed.script->asked.isEmpty());

  FlowsFixture marked;
  // The mark goes straight into the session's list, without the drawing tool; one unsaved mark is
  // enough for the refusal.
  EditSessionProbe::redactions(*marked.session()).append(RedactionMark(0, QRectF(0.1, 0.1, 0.2, 0.1)));
  marked.run(marked.flows()->compressFlow());
  EXPECT_EQ(marked.notices, QStringList{"Sla het zwartmaken eerst op; daarna kun je het document verkleinen."});
  EXPECT_TRUE(marked.script->asked.isEmpty());

  // The control case: without it the empty lists above would also pass if the compress dialog
  // could not open at all.
  FlowsFixture plain;
  plain.run(plain.flows()->compressFlow());
  EXPECT_EQ(plain.script->asked, QStringList{"compress"});
}

TEST(Compress, TheDialogsSaveStepWritesACopy) {
  FlowsFixture f;
  f.script->saveName.push_back(QStringLiteral("klein.pdf"));
  // The scripted set with one callback replaced, so the save location is still answered from the
  // script.
  ViewerFlowDialogs d = f.dialogs();
  QFuture<bool> stored;
  QByteArray loaded;
  // Plays the dialog's part: it loads the document, "compresses" it to fixed bytes and calls the
  // save step, all before it reports itself closed.
  d.compress = [&](std::function<QFuture<QByteArray>()> load, std::function<QFuture<bool>(const QByteArray&)> save,
                   std::optional<quint64>) {
    auto bytes = load();
    EXPECT_TRUE(awaitFinished(bytes));
    loaded = bytes.result();
    // The future is kept and not awaited here; the test waits for it once the flow has ended.
    stored = save(QByteArray("%PDF-klein"));
    return succeeded();
  };
  f.flows()->setDialogs(d);
  f.run(f.flows()->compressFlow());
  ASSERT_TRUE(awaitFinished(stored));
  EXPECT_TRUE(stored.result());
  // These four bytes are what the fixture's engine handlers 47 and 48 answer. The file on disk
  // holds %PDF-original, so the dialog was not simply given that file.
  EXPECT_EQ(loaded, QByteArray("%PDF"));
  EXPECT_EQ(f.script->titles, QStringList{"Verkleinde PDF opslaan"});
  EXPECT_EQ(f.script->proposed, QStringList{"document (verkleind).pdf"});
  EXPECT_EQ(f.notices.last(), "Verkleinde kopie opgeslagen als klein.pdf");
  EXPECT_EQ(f.doc->name(), "document.pdf");  // the open document stays
}

TEST(RecognizeText, ReportsWords) {
  struct Case {
    // Nothing means the dialog was cancelled; 0 means recognition ran and found no words, which
    // does get a notice.
    std::optional<int> words;
    QStringList notices;
  };
  const Case cases[] = {
      {5, {"5 woorden herkend: het document is nu doorzoekbaar. Sla het op om dit te bewaren."}},
      {1, {"1 woord herkend: het document is nu doorzoekbaar. Sla het op om dit te bewaren."}},
      {0, {"Geen tekst gevonden op de gekozen pagina's."}},
      {std::nullopt, {}},
  };
  for (const Case& c : cases) {
    FlowsFixture f;
    f.script->words.push_back(c.words);
    f.run(f.flows()->recognizeTextFlow());
    EXPECT_EQ(f.notices, c.notices);
    // The search is refreshed after a finished recognition even with 0 words; a cancelled one
    // leaves it alone.
    EXPECT_EQ(f.searches, c.words ? 1 : 0);
  }
}

// The merge result goes to a viewer of its own: unsaved, held by the flows
// until the open flow takes it over, closed with its last holder.
TEST(Merge, TheResultIsHandedOverUnsavedAndClosedWithItsHolder) {
  FlowsFixture f;
  std::shared_ptr<PdfDocument> merged = folvane::test::openFakeDocument({}, f.dir.filePath("samen.pdf"));
  ASSERT_NE(merged, nullptr);
  // Watches the document's lifetime without holding it.
  const std::weak_ptr<PdfDocument> watch = merged;
  // The script takes a second share, which next() removes from the queue when the dialog answers.
  // After the reset below, the handed-over document is then the last holder.
  f.script->merged.push_back(merged);
  // The spy must be in place before the flow runs, because the signal comes during it.
  QSignalSpy opened(f.flows(), &ViewerFlows::openMerged);
  f.run(f.flows()->mergeFlow());
  ASSERT_EQ(opened.size(), 1);
  auto* handed = qobject_cast<OpenedDocument*>(opened[0][0].value<QObject*>());
  ASSERT_NE(handed, nullptr);
  EXPECT_TRUE(handed->unsaved());
  EXPECT_FALSE(handed->path().has_value());
  EXPECT_EQ(handed->document(), merged.get());
  // Until someone takes it over it belongs to the flows and goes when they go.
  EXPECT_EQ(handed->parent(), f.flows());
  EXPECT_EQ(f.notices, QStringList{"Samengevoegd tot 1 pagina. Sla het document op om het te bewaren."});
  merged.reset();
  EXPECT_FALSE(watch.expired()) << "the handed-over document keeps it";
  // Deleting a child takes it out of its parent's list, so the flows will not delete it again.
  delete handed;
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(f.doc->isClosed()) << "the open document is not touched";

  // Cancelled: nothing is opened.
  f.run(f.flows()->mergeFlow());
  // The script's single merge answer is used up, so this second run gets an empty pointer, which
  // counts as cancelled.
  EXPECT_EQ(opened.size(), 1);
}

TEST(ReorderPages, KeepsThePageInViewAndRebuildsThumbnails) {
  FakeDocumentRecipe r;
  r.pages = {QSizeF(595, 842), QSizeF(595, 842), QSizeF(842, 595)};
  FlowsFixture f(r);
  f.viewer->canvas()->goToPage(2, false);
  const int current = f.viewer->canvas()->currentPage();
  // The list names old page indexes in their new order: old page 2 comes first, then 0 and 1. A
  // view that stood on page 2 must therefore end on page 0.
  f.script->order.push_back(QList<int>{2, 0, 1});
  const int generation = f.viewer->thumbsGeneration();
  f.run(f.flows()->reorderPagesFlow());
  EXPECT_EQ(f.notices, QStringList{"Pagina's staan in de nieuwe volgorde. Sla het document op om dit te bewaren."});
  EXPECT_EQ(f.viewer->thumbsGeneration(), generation + 1);
  // Tied to the page the canvas really reported: if goToPage() did not bring it to page 2, there
  // is nothing to follow.
  if (current == 2) EXPECT_EQ(f.viewer->canvas()->currentPage(), 0);

  FakeDocumentRecipe one;
  // The default document has one page, so there is nothing to reorder: the command is off, and
  // running the flow anyway asks nothing.
  FlowsFixture single(one);
  single.run(single.flows()->reorderPagesFlow());
  EXPECT_TRUE(single.script->asked.isEmpty());
  EXPECT_FALSE(single.flows()->canReorderPages());
}

TEST(SignWithCertificate, Preconditions) {
  FlowsFixture sealed(signedRecipe(false));
  sealed.run(sealed.flows()->signWithCertificateFlow());
  EXPECT_EQ(sealed.notices, QStringList{"Dit document is al ondertekend en vergrendeld."});

  FakeDocumentRecipe sent;
  // No signatures in this recipe: the lock by itself leads to the second message, which points to
  // the ordinary way of signing.
  sent.lock = PdfLock::signOnly;
  FlowsFixture signOnly(sent);
  signOnly.run(signOnly.flows()->signWithCertificateFlow());
  EXPECT_EQ(signOnly.notices,
            QStringList{"Dit document is verstuurd om te tekenen; zet je handtekening met Tekenen en sla het op."});
  EXPECT_TRUE(signOnly.script->asked.isEmpty());
}

// The certificate carries no details, so the notices have to fall back on "(naamloos certificaat)"
// where a name would stand.
CertificateChoice unnamedCertificate() {
  PdfCertificate info;
  return CertificateChoice{SigningCertificate(info, {}, {}), QStringLiteral("akkoord"), std::nullopt};
}

TEST(SignWithCertificate, SignsSavesAndAdopts) {
  FlowsFixture f;
  f.script->certificate.push_back(unnamedCertificate());
  f.script->saveName.push_back(QStringLiteral("document (ondertekend).pdf"));
  f.run(f.flows()->signWithCertificateFlow());
  EXPECT_EQ(f.script->titles, QStringList{"Ondertekend document opslaan"});
  EXPECT_EQ(f.script->proposed, QStringList{"document (ondertekend).pdf"});
  // The first notice appears when signing starts, the second after the file is saved; their order
  // is part of the check.
  EXPECT_EQ(f.notices, (QStringList{"Ondertekenen als (naamloos certificaat)…",
                                    "Ondertekend als (naamloos certificaat) en opgeslagen als document (ondertekend).pdf"}));
  // The fixture's signer adds "-signed" to the bytes it gets: %PDF from the engine becomes
  // %PDF-signed. The session must take over that signed result, not the bytes from before.
  EXPECT_EQ(f.adopted, QList<QByteArray>{QByteArray("%PDF-signed")});
  // Saving under a new name must not count as permission to overwrite the signed file later.
  EXPECT_FALSE(f.flows()->overwriteConfirmed());
  EXPECT_EQ(f.recent.size(), 1);
}

TEST(SignWithCertificate, CancelledSaveAndBadResult) {
  FlowsFixture cancelled;
  cancelled.script->certificate.push_back(unnamedCertificate());
  // No file name was scripted, so the save dialog answers as cancelled after the signing itself
  // has succeeded.
  cancelled.run(cancelled.flows()->signWithCertificateFlow());
  EXPECT_EQ(cancelled.notices.last(), "Niet opgeslagen: er is geen ondertekend document bewaard.");
  EXPECT_TRUE(cancelled.adopted.isEmpty());

  FlowsFixture bad;
  // Differs from the fixture's passing value in the third field, 0 in place of 1, which is enough
  // to reject the result.
  bad.signedCheck = PdfLockInfo{true, false, 0, false};
  bad.script->certificate.push_back(unnamedCertificate());
  bad.run(bad.flows()->signWithCertificateFlow());
  EXPECT_EQ(bad.notices.last(), "Ondertekenen mislukt: de ondertekende PDF is niet in orde");
  // The signed bytes are checked before a location is asked for, so a bad result cannot reach the
  // disk.
  EXPECT_FALSE(bad.script->asked.contains("save"));
}

TEST(RequestSignatures, SignersAndPermission) {
  struct Case {
    int signers;
    const char* notice;
  };
  const Case cases[] = {
      {1, "Verstuurd naar 1 ondertekenaar. Je krijgt een mail als iedereen heeft getekend."},
      {2, "Verstuurd naar 2 ondertekenaars. Je krijgt een mail als iedereen heeft getekend."},
  };
  for (const Case& c : cases) {
    FlowsFixture f;
    f.script->signers.push_back(c.signers);
    f.run(f.flows()->requestSignaturesFlow());
    EXPECT_EQ(f.notices, QStringList{c.notice});
  }
  FlowsFixture refused;
  // Without permission the flow ends silently: no dialog and no notice.
  refused.maySend = false;
  refused.run(refused.flows()->requestSignaturesFlow());
  EXPECT_TRUE(refused.script->asked.isEmpty());
  EXPECT_TRUE(refused.notices.isEmpty());
}

TEST(Commands, AbsentDialogsDisableTheirCommands) {
  FlowsFixture f;
  // A set in which no callback is filled in. The commands have to look at that themselves, because
  // calling an empty std::function throws.
  f.flows()->setDialogs(ViewerFlowDialogs{});
  EXPECT_FALSE(f.flows()->canCompress());
  EXPECT_FALSE(f.flows()->canMerge());
  EXPECT_FALSE(f.flows()->canShowProperties());
  EXPECT_FALSE(f.flows()->canRequestSignatures());
  // Printing goes through the services and not through these dialogs, so it stays available.
  EXPECT_TRUE(f.flows()->canPrint());
  // Started in spite of the disabled command, a flow must end quietly.
  f.run(f.flows()->mergeFlow());
  f.run(f.flows()->propertiesFlow());
  EXPECT_TRUE(f.notices.isEmpty());

  // The program's own set: the tool dialogs and sending for signing are there.
  FlowsFixture program;
  program.flows()->setDialogs(program.flows()->qmlDialogs()->dialogs());
  EXPECT_TRUE(program.flows()->canCompress());
  EXPECT_TRUE(program.flows()->canMerge());
  // Having the dialog is not enough for this command; the document also needs more than one page.
  EXPECT_EQ(program.flows()->canReorderPages(), program.session()->pageCount() > 1);
  EXPECT_TRUE(program.flows()->canShowProperties());
  EXPECT_TRUE(program.flows()->canRequestSignatures());
  EXPECT_TRUE(program.flows()->canCompare());
}

TEST(Locks, UnlockRestoreAndRefusals) {
  FlowsFixture f(signedRecipe(true));
  EXPECT_TRUE(f.session()->canRemoveSignatures());
  f.script->signature.push_back(SignatureChoice::unlock);
  f.run(f.flows()->unlockSigned(false));
  // The plain form of the question; ensureEditable() below leads to "signature:editing" instead.
  EXPECT_EQ(f.script->asked, QStringList{"signature"});
  EXPECT_EQ(f.notices, QStringList{"Handtekening eraf gehaald: je kunt het document nu bewerken."});
  EXPECT_TRUE(f.session()->signaturesRemoved());
  EXPECT_EQ(f.flows()->wideBanner()["restoreLabel"], "Handtekening terugzetten");

  // Runs to its end within the call, so the notice and the session's state can be read straight
  // away.
  f.flows()->restoreSigned();
  EXPECT_EQ(f.notices.last(), "Handtekening teruggezet: het document is weer ondertekend en op slot.");
  EXPECT_FALSE(f.session()->signaturesRemoved());

  // Editing asks in the editing form and says nothing on success.
  f.script->signature.push_back(SignatureChoice::unlock);
  // Needs a second scripted answer: after the restore the document is locked again and the
  // question comes back.
  QFuture<bool> editable = f.flows()->ensureEditable();
  ASSERT_TRUE(awaitFinished(editable));
  EXPECT_TRUE(editable.result());
  EXPECT_EQ(f.script->asked.last(), "signature:editing");
  // Still the two notices from the unlock and the restore.
  EXPECT_EQ(f.notices.size(), 2);

  FakeDocumentRecipe sent;
  sent.lock = PdfLock::signOnly;
  FlowsFixture signOnly(sent);
  editable = signOnly.flows()->ensureEditable();
  ASSERT_TRUE(awaitFinished(editable));
  // Refused without a question: a document sent for signing has no signature to take off.
  EXPECT_FALSE(editable.result());
  EXPECT_EQ(signOnly.notices, QStringList{"Dit document is vergrendeld: je kunt alleen nog een handtekening zetten."});

  FakeDocumentRecipe archive;
  archive.pdfa = "PDF/A-2b";
  FlowsFixture pdfa(archive);
  // Must be scripted, because the fixture answers this question with no by default.
  pdfa.script->pdfa.push_back(true);
  editable = pdfa.flows()->ensureEditable();
  ASSERT_TRUE(awaitFinished(editable));
  EXPECT_TRUE(editable.result());
  EXPECT_TRUE(pdfa.notices.isEmpty());  // quiet

  // While a save runs the unlock button does nothing.
  FlowsFixture busy(signedRecipe(true));
  // Set through the probe, so that no real save has to be kept running.
  EditSessionProbe::setBusy(*busy.session(), true);
  busy.run(busy.flows()->unlockSigned(true));
  EXPECT_TRUE(busy.script->asked.isEmpty());
}

TEST(Flows, StopWhenTheViewerGoesDuringAQuestion) {
  FlowsFixture f;
  // With a signature placed, saving asks the seal question, and that is where this test holds the
  // flow.
  f.place(signatureAt(0));
  auto answer = std::make_shared<QPromise<std::optional<bool>>>();
  answer->start();
  ViewerFlowDialogs d = f.dialogs();
  // Gives back an unfinished future, so the flow stays suspended in the question until the test
  // answers.
  d.seal = [answer](bool) { return answer->future(); };
  f.flows()->setDialogs(d);
  QFuture<void> saving = f.flows()->saveFlow();
  // The order matters: the viewer goes first and the answer comes after. A yes would normally lead
  // to sealing, so the counter and the notices show whether the flow still went on.
  f.viewer->dispose();
  answer->addResult(true);
  answer->finish();
  folvane::test::settle();
  EXPECT_TRUE(f.notices.isEmpty());
  EXPECT_EQ(f.serverSeals, 0);
}

}  // namespace
}  // namespace folvane::app::test
