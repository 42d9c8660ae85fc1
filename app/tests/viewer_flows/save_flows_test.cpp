// The save decision tree, save as, the seal offer and the update guard,
// on the stand-in core with scripted dialogs.
#include <fcntl.h>
#include <sys/stat.h>

#include "viewer_flows/flows_fixture.h"

namespace folvane::app::test {
namespace {

FakeDocumentRecipe removedSignatures() {
  FakeDocumentRecipe r;
  PdfSignatureInfo info;
  info.signer = "Anna";
  info.verified = true;
  info.trusted = true;
  r.signatures.signatures = {info};
  r.signatures.removable = true;
  r.signatures.removed = true;
  return r;
}

bool wrote(const FlowsFixture& f) {
  const auto calls = f.calls();
  return std::find(calls.begin(), calls.end(), 49) != calls.end();
}

TEST(SaveFlow, NothingChangedOrBusyDoesNothing) {
  FlowsFixture clean;
  clean.run(clean.flows()->saveFlow());
  EXPECT_TRUE(clean.calls().empty());
  EXPECT_TRUE(clean.notices.isEmpty());
  EXPECT_TRUE(clean.script->asked.isEmpty());

  FlowsFixture busy;
  busy.place(checkMarkAt(0));
  EditSessionProbe::setBusy(*busy.session(), true);
  busy.run(busy.flows()->saveFlow());
  EXPECT_TRUE(busy.calls().empty());
  EXPECT_TRUE(busy.notices.isEmpty());
}

TEST(SaveFlow, PlainSaveWritesTheFileAndReports) {
  FlowsFixture f;
  f.place(checkMarkAt(0));
  f.place(textBox(0, QStringLiteral("Hallo")));
  f.run(f.flows()->saveFlow());
  EXPECT_TRUE(wrote(f));
  EXPECT_TRUE(f.script->asked.isEmpty());  // no signature: no seal question
  EXPECT_EQ(f.notices, QStringList{"Opgeslagen in document.pdf"});
  EXPECT_FALSE(f.session()->dirty());
  EXPECT_EQ(f.searches, 1);
}

// The mark went into the open document before the file failed: the
// document is read back from its file and the mark is still pending.
TEST(SaveFlow, AFailedSaveSaysSoAndKeepsTheItemPending) {
  FlowsFixture f;
  f.engine.handlers[49] = [](const Bytes&) { return failFrame("schijf vol"); };
  f.engine.handlers[34] = [](const Bytes&) { return okFrame(readBackInfo()); };
  f.place(checkMarkAt(0));
  f.run(f.flows()->saveFlow());
  ASSERT_EQ(f.notices.size(), 1);
  EXPECT_TRUE(f.notices[0].startsWith("Opslaan mislukt: ")) << f.notices[0].toStdString();
  EXPECT_TRUE(f.notices[0].contains("schijf vol"));
  EXPECT_TRUE(f.session()->dirty());
  EXPECT_EQ(f.session()->pendingCount(), 1);
  EXPECT_EQ(f.session()->doc()->handle(), kReadBack);
}

// Another program (a sync client) replaced the file while the mark was
// pending, the user chose to overwrite it, and the save fails: the document
// is not read back from that other file; it stays open as it was, the mark
// still pending, and the notice says why.
TEST(SaveFlow, AFailedSaveOfAFileChangedElsewhereKeepsTheOpenDocument) {
  FlowsFixture f;
  f.script->changed = {ChangedFileChoice::overwrite};
  bool readBack = false;
  f.engine.handlers[49] = [](const Bytes&) { return failFrame("schijf vol"); };
  f.engine.handlers[34] = [&readBack](const Bytes&) {
    readBack = true;
    return okFrame(readBackInfo());
  };
  const quint32 before = f.session()->doc()->handle();
  f.place(checkMarkAt(0));
  {
    QFile file(f.session()->doc()->path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-van een ander programma");
  }
  f.run(f.flows()->saveFlow());
  ASSERT_EQ(f.notices.size(), 1);
  EXPECT_TRUE(f.notices[0].startsWith("Opslaan mislukt: ")) << f.notices[0].toStdString();
  EXPECT_TRUE(f.notices[0].contains("schijf vol"));
  EXPECT_TRUE(f.notices[0].contains(kChangedElsewhere)) << f.notices[0].toStdString();
  EXPECT_FALSE(readBack) << "the other program's file was read back";
  EXPECT_EQ(f.session()->doc()->handle(), before);
  EXPECT_TRUE(f.session()->dirty());
  EXPECT_EQ(f.session()->pendingCount(), 1);

  // Ctrl+S again: the file is still not the one read, and is not written
  // unasked.
  f.script->asked.clear();
  const std::size_t calls = f.calls().size();
  f.run(f.flows()->saveFlow());
  EXPECT_EQ(f.script->asked, QStringList{"changedElsewhere"});
  EXPECT_EQ(f.calls().size(), calls) << "the core was asked to write";
}

// Another program writes new bytes into the file.
QByteArray writeOther(const QString& path) {
  const QByteArray other = "%PDF-van een ander programma";
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(other);
  return other;
}

// Another program (a sync client) puts a copy of the file in its place:
// the same bytes, size and time, another file.
QByteArray replaceWithCopy(const QString& path) {
  QFile original(path);
  if (!original.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = original.readAll();
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  const QString copy = path + QStringLiteral(".sync");
  {
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0);
  ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData());
  return bytes;
}

// What another program wrote into the document's file is not overwritten
// unasked: Ctrl+S writes nothing and asks. Cancelled, the other program's
// file and the pending mark stay; a copy goes to the save dialog; an
// overwrite writes. The same when the file changes while the save runs
// (after the question before it): then the mark is in the open document,
// not pending, and still unsaved.
TEST(SaveFlow, AFileChangedElsewhereIsNotWrittenUnasked) {
  struct Case {
    const char* name;
    std::function<QByteArray(const QString&)> change;
    bool duringSave;
    std::optional<ChangedFileChoice> choice;
    QStringList asked;
    bool written;
    QString notice;
  };
  const Case cases[] = {
      {"cancelled", writeOther, false, std::nullopt, {"changedElsewhere"}, false, {}},
      {"a copy", writeOther, false, ChangedFileChoice::copy, {"changedElsewhere", "save"}, false,
       "Opgeslagen als kopie.pdf"},
      {"overwritten", writeOther, false, ChangedFileChoice::overwrite, {"changedElsewhere"}, true,
       "Opgeslagen in document.pdf"},
      {"replaced by an identical copy, cancelled", replaceWithCopy, false, std::nullopt, {"changedElsewhere"}, false,
       {}},
      {"cancelled, changed during the save", writeOther, true, std::nullopt, {"changedElsewhere"}, false, {}},
      {"overwritten, changed during the save", writeOther, true, ChangedFileChoice::overwrite, {"changedElsewhere"},
       true, "Opgeslagen in document.pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlowsFixture f;
    f.script->changed = {c.choice};
    f.script->saveName = {QStringLiteral("kopie.pdf")};
    const QString path = f.session()->doc()->path();
    auto kept = std::make_shared<QByteArray>();
    if (c.duringSave) {
      // Written while the mark goes into the open document.
      for (int id : {8, 9, 10, 12}) {
        f.engine.handlers[id] = [change = c.change, path, kept](const Bytes&) {
          *kept = change(path);
          return okFrame();
        };
      }
    } else {
      *kept = c.change(path);
    }
    f.place(checkMarkAt(0));
    f.run(f.flows()->saveFlow());
    EXPECT_EQ(f.script->asked, c.asked);
    EXPECT_EQ(wrote(f), c.written);
    EXPECT_EQ(f.notices.isEmpty() ? QString() : f.notices.last(), c.notice);
    if (!c.written) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), *kept) << "the other program's file is gone";
    }
    if (!c.choice) {
      EXPECT_TRUE(f.session()->dirty()) << "the change was dropped";
      EXPECT_EQ(f.session()->pendingCount(), c.duringSave ? 0 : 1);
    }
  }
}

TEST(SaveFlow, RemovedSignaturesAskOnceBeforeOverwriting) {
  struct Case {
    const char* name;
    std::optional<OverwriteSignedChoice> choice;
    bool overwritten;
    bool savedAs;
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, false, false},
      {"copy", OverwriteSignedChoice::copy, false, true},
      {"overwrite", OverwriteSignedChoice::overwrite, true, false},
  };
  for (const Case& c : cases) {
    FlowsFixture f(removedSignatures());
    f.script->overwrite.push_back(c.choice);
    f.script->saveName.push_back(QStringLiteral("kopie.pdf"));
    f.place(checkMarkAt(0));
    f.run(f.flows()->saveFlow());
    EXPECT_EQ(f.script->asked.first(), "overwrite") << c.name;
    EXPECT_EQ(wrote(f), c.overwritten) << c.name;
    EXPECT_EQ(f.script->asked.contains("save"), c.savedAs) << c.name;
    if (c.choice == OverwriteSignedChoice::overwrite) {
      // A second save in this viewer does not ask again.
      f.place(checkMarkAt(0));
      f.run(f.flows()->saveFlow());
      EXPECT_EQ(f.script->asked.count("overwrite"), 1) << c.name;
      EXPECT_EQ(f.notices.last(), "Opgeslagen in document.pdf");
    }
  }
}

TEST(SaveFlow, PendingRedactionsAskFirst) {
  FlowsFixture f;
  f.script->redaction.push_back(RedactSaveChoice::copy);
  f.script->saveName.push_back(QStringLiteral("zwart.pdf"));
  EditSessionProbe::redactions(*f.session()).append(RedactionMark(0, QRectF(0.1, 0.1, 0.2, 0.1)));
  f.run(f.flows()->saveFlow());
  // Copy: save as, without asking about the marks a second time.
  EXPECT_EQ(f.script->asked, (QStringList{"redaction:overwrite", "save"}));
  EXPECT_EQ(f.script->proposed, QStringList{"document (zwartgemaakt).pdf"});
}

// The notice after a redaction says how many attached files went with the
// redacted words, in place and as a copy.
TEST(SaveFlow, RedactionNoticeCountsTheAttachmentsThatWent) {
  struct Case {
    RedactSaveChoice choice;
    quint32 gone;
    QString notice;
  };
  const Case cases[] = {
      {RedactSaveChoice::overwrite, 0, "Opgeslagen in document.pdf"},
      {RedactSaveChoice::overwrite, 2,
       "Opgeslagen in document.pdf · 2 bijlagen verwijderd: die bevatten zwartgemaakte tekst of waren onleesbaar"},
      {RedactSaveChoice::copy, 1,
       "Opgeslagen als zwart.pdf · 1 bijlage verwijderd: die bevatte zwartgemaakte tekst of was onleesbaar"},
  };
  for (const Case& c : cases) {
    FlowsFixture f;
    f.script->redaction.push_back(c.choice);
    f.script->saveName.push_back(QStringLiteral("zwart.pdf"));
    f.engine.handlers[39] = [gone = c.gone](const Bytes&) { return okFrame(gone); };
    EditSessionProbe::redactions(*f.session()).append(RedactionMark(0, QRectF(0.1, 0.1, 0.2, 0.1)));
    f.run(f.flows()->saveFlow());
    ASSERT_FALSE(f.notices.isEmpty()) << c.gone;
    EXPECT_EQ(f.notices.last(), c.notice) << c.gone;
  }
}

TEST(SaveFlow, SealOffer) {
  struct Case {
    const char* name;
    std::optional<bool> seal;
    std::optional<QString> serverFailure;
    std::optional<bool> lockAnyway;
    QStringList asked;
    QString notice;  // the last notice; empty: none
    bool sealed;
  };
  const Case cases[] = {
      {"cancelled", std::nullopt, {}, {}, {"seal"}, "", false},
      {"not yet", false, {}, {}, {"seal"}, "Opgeslagen in document.pdf", false},
      {"sealed by the server", true, {}, {}, {"seal"}, "Verzegeld door Kestrow en opgeslagen in document.pdf", true},
      {"server failed, locked anyway", true, QStringLiteral("De server is niet bereikbaar."), true,
       {"seal", "sealFailed"}, "Vergrendeld (zonder zegel) en opgeslagen in document.pdf", true},
      {"server failed, cancelled", true, QStringLiteral("De server is niet bereikbaar."), false,
       {"seal", "sealFailed"}, "Verzegelen bij de Kestrow-server…", false},
  };
  for (const Case& c : cases) {
    FlowsFixture f;
    f.sealFailure = c.serverFailure;
    f.script->seal.push_back(c.seal);
    if (c.lockAnyway) f.script->sealFailed.push_back(*c.lockAnyway);
    QSignalSpy hidden(f.flows(), &ViewerFlows::hideNotice);
    f.viewer->setTool(ViewerTool::sign);
    f.place(signatureAt(0));
    f.run(f.flows()->saveFlow());
    EXPECT_EQ(f.script->asked, c.asked) << c.name;
    EXPECT_EQ(f.notices.isEmpty() ? QString() : f.notices.last(), c.notice) << c.name;
    EXPECT_EQ(f.doc->lockLevel() == PdfLock::sealed, c.sealed) << c.name;
    if (c.sealed) EXPECT_EQ(f.viewer->tool(), ViewerTool::read) << c.name;
    if (c.serverFailure) {
      EXPECT_EQ(f.script->lastSealMessage, *c.serverFailure) << c.name;
      EXPECT_EQ(hidden.size(), 1) << c.name;
    }
  }
}

TEST(SaveFlow, SignOnlyDocumentsSayWhoCanStillSign) {
  FakeDocumentRecipe r;
  r.lock = PdfLock::signOnly;
  FlowsFixture f(r);
  f.place(signatureAt(0));
  f.run(f.flows()->saveFlow());
  EXPECT_EQ(f.script->asked, QStringList{"seal:signOnly"});
}

TEST(SaveAsFlow, ProposedNames) {
  EXPECT_EQ(ViewerFlows::proposedName("report.PDF", false, false), "report (getekend).pdf");
  EXPECT_EQ(ViewerFlows::proposedName("report.PDF", false, true), "report (zwartgemaakt).pdf");
  EXPECT_EQ(ViewerFlows::proposedName("notes.txt", false, false), "notes.txt (getekend).pdf");
  EXPECT_EQ(ViewerFlows::proposedName("Samengevoegd.pdf", true, false), "Samengevoegd.pdf");
}

TEST(SaveAsFlow, WritesTheCopyAndFollowsIt) {
  FlowsFixture f({}, false, true, QStringLiteral("report.PDF"));
  f.script->saveName.push_back(QStringLiteral("report (getekend).pdf"));
  f.place(checkMarkAt(0));
  f.run(f.flows()->saveAsFlow());
  EXPECT_EQ(f.script->titles, QStringList{"Opslaan als"});
  EXPECT_EQ(f.script->proposed, QStringList{"report (getekend).pdf"});
  const QString target = f.dir.filePath("report (getekend).pdf");
  EXPECT_EQ(f.written, QStringList{target});
  EXPECT_EQ(f.doc->path(), target);
  EXPECT_EQ(f.viewer->documentName(), "report (getekend).pdf");
  EXPECT_FALSE(f.session()->dirty());
  ASSERT_EQ(f.recent.size(), 1);
  EXPECT_EQ(f.recent[0].path, target);
  EXPECT_EQ(f.recent[0].pageCount, 1);
  EXPECT_EQ(f.notices.last(), "Opgeslagen als report (getekend).pdf");
  EXPECT_TRUE(f.flows()->overwriteConfirmed());
}

TEST(SaveAsFlow, CancelledDialogKeepsEverything) {
  FlowsFixture f;
  f.place(checkMarkAt(0));
  f.run(f.flows()->saveAsFlow());
  EXPECT_EQ(f.script->asked, QStringList{"save"});
  EXPECT_TRUE(f.written.isEmpty());
  EXPECT_TRUE(f.notices.isEmpty());
  EXPECT_TRUE(f.session()->dirty());
}

TEST(SaveAsFlow, ServerSealAdoptsTheSealedBytes) {
  FlowsFixture f;
  f.script->seal.push_back(true);
  f.script->saveName.push_back(QStringLiteral("verzegeld.pdf"));
  f.place(signatureAt(0));
  f.run(f.flows()->saveAsFlow());
  EXPECT_EQ(f.notices.last(), "Verzegeld door Kestrow en opgeslagen als verzegeld.pdf");
  // The open document holds the server's signature as well as the file.
  EXPECT_EQ(f.adopted, QList<QByteArray>{QByteArray("%PDF-sealed")});
  QFile file(f.dir.filePath("verzegeld.pdf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("%PDF-sealed"));
  EXPECT_EQ(f.doc->lockLevel(), PdfLock::sealed);

  // Locked without the server's seal: nothing to adopt.
  FlowsFixture g;
  g.sealFailure = QStringLiteral("weg");
  g.script->seal.push_back(true);
  g.script->sealFailed.push_back(true);
  g.script->saveName.push_back(QStringLiteral("slot.pdf"));
  g.place(signatureAt(0));
  g.run(g.flows()->saveAsFlow());
  EXPECT_EQ(g.notices.last(), "Vergrendeld (zonder zegel) en opgeslagen als slot.pdf");
  EXPECT_TRUE(g.adopted.isEmpty());
}

TEST(PrepareUpdate, Answers) {
  FlowsFixture clean;
  QFuture<bool> answer = clean.flows()->prepareUpdate();
  ASSERT_TRUE(awaitFinished(answer));
  EXPECT_TRUE(answer.result());

  FlowsFixture printing;
  printing.place(checkMarkAt(0));
  auto promise = std::make_shared<QPromise<std::optional<quint32>>>();
  promise->start();
  printing.printAnswer = [promise] { return promise->future(); };
  printing.flows()->print();
  EXPECT_TRUE(printing.flows()->printing());
  answer = printing.flows()->prepareUpdate();
  ASSERT_TRUE(awaitFinished(answer));
  EXPECT_FALSE(answer.result());
  EXPECT_EQ(printing.notices.last(), "Wacht tot opslaan of printen klaar is en probeer de update opnieuw.");
  promise->addResult(std::nullopt);
  promise->finish();
  folvane::test::settle();
  EXPECT_FALSE(printing.flows()->printing());

  // Unsaved work: the save-or-discard question decides; "Opslaan" saves.
  FlowsFixture dirty;
  dirty.place(checkMarkAt(0));
  QSignalSpy questions(dirty.viewer->leaveGuard(), &ViewerLeaveGuard::discardQuestion);
  answer = dirty.flows()->prepareUpdate();
  ASSERT_EQ(questions.size(), 1);
  EXPECT_EQ(questions[0][0].toString(), "Je hebt 1 niet-opgeslagen wijziging in document.pdf.");
  dirty.viewer->leaveGuard()->answerDiscard(ViewerLeaveGuard::Save);
  ASSERT_TRUE(awaitFinished(answer));
  EXPECT_TRUE(answer.result());
  EXPECT_TRUE(wrote(dirty));
}

TEST(LeaveGuard, SaveOfADocumentWithoutFileThatIsCancelledKeepsTheViewer) {
  FlowsFixture f({}, true, false, QStringLiteral("Samengevoegd.pdf"));
  f.place(checkMarkAt(0));
  QSignalSpy left(f.viewer->leaveGuard(), &ViewerLeaveGuard::leaveRequested);
  f.viewer->leave(ViewerLeaveGuard::CloseShortcut);
  f.viewer->leaveGuard()->answerDiscard(ViewerLeaveGuard::Save);
  // The bytes come from a copy first: wait for the save dialog.
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !f.script->proposed.isEmpty(); }));
  folvane::test::settle();
  EXPECT_TRUE(left.isEmpty());
  EXPECT_TRUE(f.session()->dirty());
  // The save dialog proposed the merge result's own name.
  EXPECT_EQ(f.script->proposed, QStringList{"Samengevoegd.pdf"});
  EXPECT_FALSE(f.viewer->leaveGuard()->disposed());
}

}  // namespace
}  // namespace folvane::app::test
