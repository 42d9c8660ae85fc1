// A viewer on a document of the stand-in core with scripted dialogs: each
// question records its kind and answers what the test put in (nothing when
// the test put nothing). Notices are collected; files "written" by the save
// dialog land in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "core/edit_session/session_errors.h"
#include "core/viewer/viewer_state.h"
#include "edit_session_saving/fake_engine.h"
#include "edit_session_saving/placements_fixture.h"
#include "support/await.h"

namespace folvane::app::test {

// Answers in the order given, per question.
struct Script {
  // In the optional queues an empty value stands for a dialog closed without a choice; the two
  // bool queues have no such state and use false.
  std::deque<std::optional<SignatureChoice>> signature;
  std::deque<bool> pdfa;
  std::deque<std::optional<OverwriteSignedChoice>> overwrite;
  std::deque<std::optional<ChangedFileChoice>> changed;
  std::deque<std::optional<RedactSaveChoice>> redaction;
  std::deque<std::optional<bool>> seal;
  std::deque<bool> sealFailed;
  // Joined to the folder below: "klein.pdf" becomes a file of that name in the temporary folder.
  std::deque<std::optional<QString>> saveName;  // file name in the folder; nothing: cancelled
  std::deque<std::optional<int>> words;
  std::deque<std::optional<CertificateChoice>> certificate;
  std::deque<std::optional<QList<int>>> order;
  std::deque<std::optional<int>> signers;
  std::deque<std::shared_ptr<PdfDocument>> merged;
  // The kinds of question in the order they came, some with their form behind a colon, such as
  // "signature:editing" or "seal:signOnly".
  QStringList asked;
  QStringList proposed;  // names proposed by save dialogs
  QStringList titles;    // titles of save dialogs
  QString lastSealMessage;
  // A copy of the fixture's path, because the dialogs hold the script and not the fixture.
  QString folder;
};

// Takes the oldest answer out of its queue, or gives `none` when the queue has run out. With one
// answer scripted, a second question of that kind thus counts as cancelled or refused. T is
// deduced from both arguments, so callers spell out the empty optional's type; a bare std::nullopt
// would not compile.
template <class T>
T next(std::deque<T>& answers, T none) {
  if (answers.empty()) return none;
  T front = answers.front();
  answers.pop_front();
  return front;
}

struct FlowsFixture {
  explicit FlowsFixture(FakeDocumentRecipe recipe = {}, bool unsaved = false, bool withPath = true,
                        QString fileName = QStringLiteral("document.pdf")) {
    // Made first, because dialogs() copies this pointer into its callbacks at the end.
    script = std::make_shared<Script>();
    script->folder = dir.path();
    const QString path = dir.filePath(fileName);
    if (withPath) {
      // The content differs from what the engine and the seal services answer, so a test can tell
      // an untouched file from a rewritten one.
      QFile file(path);
      file.open(QIODevice::WriteOnly);
      file.write("%PDF-original");
    }
    doc = folvane::test::openFakeDocument(recipe, path);
    if (!withPath) {
      // A merge result: bytes under a name, without a file.
      auto bytes = PdfDocument::openBytes(QByteArray("%PDF"), fileName);
      // Replaces the document opened above; if opening the bytes fails, the first one stays.
      if (folvane::test::waitFor(bytes)) doc = bytes.result();
    }
    for (int id : {47, 48}) {
      engine.handlers[id] = [](const Bytes&) { return okFrame(std::vector<std::uint8_t>{'%', 'P', 'D', 'F'}); };
    }
    engine.handlers[33] = [](const Bytes&) { return okFrame(copyInfo()); };
    engine.install();
    // Counted after the document is open, so that calls() leaves out what opening it took.
    opened = FakeCore::get().dispatches.size();

    // Starts from the standard set and replaces the parts that the tests script or count.
    EditSession::Services services = EditSession::Services::standard();
    // The count goes up before the outcome is chosen, so failed attempts count too. sealFailure is
    // read at the moment of the call, and a test can set it after construction.
    services.serverSeal = [this](const QByteArray&, const QString&, int) -> QFuture<QByteArray> {
      ++serverSeals;
      if (sealFailure) return failedWith<QByteArray>(SealException(*sealFailure));
      return succeeded(QByteArray("%PDF-sealed"));
    };
    // The session's own check of a sealed result, which passes for whatever bytes it gets. The
    // certificate flow uses the separate one below, which tests can make fail.
    services.inspectLock = [](const QByteArray&) {
      PdfLockInfo info;
      info.opened = true;
      info.signatureCount = 1;
      info.sealed = true;
      return succeeded(info);
    };
    // Keeps the bytes, so that a test can see which version of the document the session took over.
    services.adoptSignatures = [this](quint32, const QByteArray& bytes) {
      adopted.append(bytes);
      return succeeded(PdfLock::sealed);
    };
    services.removeSignatures = [](quint32) { return PdfLock::none; };
    services.restoreSignatures = [](quint32) { return PdfLock::sealed; };

    viewer = std::make_unique<ViewerState>();
    ViewerDocumentLink link;
    link.pages = pageSizesFrom(doc->pageSizes());
    link.name = doc->name();
    // The viewer gets a plain pointer; the fixture's `doc` keeps the document alive.
    viewer->setDocument(std::move(link), unsaved, doc.get(), services);
    // Connected after setDocument(), so the list starts with what the test itself causes.
    QObject::connect(viewer.get(), &ViewerState::notice, [this](const QString& text) { notices.append(text); });

    ViewerFlows::Services fs;
    // Really writes the file, replacing earlier content, and notes the path so that tests can
    // check both.
    fs.writeFile = [this](const QString& target, const QByteArray& bytes) {
      QFile file(target);
      file.open(QIODevice::WriteOnly);
      file.write(bytes);
      written.append(target);
      return succeeded();
    };
    // Looks up printAnswer on each call, which lets a test replace it after the fixture is built.
    fs.print = [this](EditSession&) { return printAnswer(); };
    fs.printedFile = [this] { return printedFile; };
    fs.canPrint = [] { return true; };
    fs.ocrAvailable = [] { return true; };
    fs.certificateAvailable = [] { return true; };
    // The added ending makes signed bytes recognisable: %PDF comes out as %PDF-signed.
    fs.certificateSign = [](const QByteArray& pdf, const CertificateChoice&) {
      return succeeded(pdf + QByteArray("-signed"));
    };
    fs.inspectLock = [this](const QByteArray&) { return succeeded(signedCheck); };
    fs.maySendForSigning = [this] { return maySend; };
    fs.addRecent = [this](const RecentFile& file) { recent.append(file); };
    fs.refreshSearch = [this] { ++searches; };
    // A fixed clock, so that results that depend on the time are the same on each run.
    fs.now = [] { return QDateTime(QDate(2026, 12, 15), QTime(10, 0)); };
    flows()->setServices(fs);
    flows()->setDialogs(dialogs());
  }

  // Builds a new set of callbacks on the same script. A test can take one, replace a callback and
  // hand it to setDialogs() while the other questions are still recorded. The callbacks hold a
  // share of the script and answer with finished futures, so a flow does not wait for input.
  ViewerFlowDialogs dialogs() {
    ViewerFlowDialogs d;
    auto s = script;
    d.signature = [s](bool editing) {
      s->asked.append(editing ? QStringLiteral("signature:editing") : QStringLiteral("signature"));
      return succeeded(next(s->signature, std::optional<SignatureChoice>()));
    };
    d.confirmPdfaEditing = [s] {
      s->asked.append(QStringLiteral("pdfa"));
      return succeeded(next(s->pdfa, false));
    };
    d.confirmOverwriteSigned = [s](const QString&) {
      s->asked.append(QStringLiteral("overwrite"));
      return succeeded(next(s->overwrite, std::optional<OverwriteSignedChoice>()));
    };
    d.confirmOverwriteChanged = [s](const QString&) {
      s->asked.append(QStringLiteral("changedElsewhere"));
      return succeeded(next(s->changed, std::optional<ChangedFileChoice>()));
    };
    d.confirmRedactionSave = [s](bool offered) {
      s->asked.append(offered ? QStringLiteral("redaction:overwrite") : QStringLiteral("redaction"));
      return succeeded(next(s->redaction, std::optional<RedactSaveChoice>()));
    };
    d.seal = [s](bool signOnly) {
      s->asked.append(signOnly ? QStringLiteral("seal:signOnly") : QStringLiteral("seal"));
      return succeeded(next(s->seal, std::optional<bool>()));
    };
    d.sealFailed = [s](const QString& message) {
      s->asked.append(QStringLiteral("sealFailed"));
      s->lastSealMessage = message;
      return succeeded(next(s->sealFailed, false));
    };
    // Notes the title and the proposed name even when the answer is a cancel. Nothing is written
    // here; that is left to the writeFile service.
    d.saveLocation = [s](const QString& title, const QString&, const QString& name, const QString&) {
      s->asked.append(QStringLiteral("save"));
      s->titles.append(title);
      s->proposed.append(name);
      const auto chosen = next(s->saveName, std::optional<QString>());
      if (!chosen) return succeeded(std::optional<ChosenFile>());
      return succeeded(std::optional<ChosenFile>(QUrl::fromLocalFile(s->folder + u'/' + *chosen)));
    };
    d.recognizeText = [s] {
      s->asked.append(QStringLiteral("ocr"));
      return succeeded(next(s->words, std::optional<int>()));
    };
    d.certificate = [s] {
      s->asked.append(QStringLiteral("certificate"));
      return succeeded(next(s->certificate, std::optional<CertificateChoice>()));
    };
    d.compare = [s] {
      s->asked.append(QStringLiteral("compare"));
      return succeeded();
    };
    d.envelopes = [s] {
      s->asked.append(QStringLiteral("envelopes"));
      return succeeded();
    };
    // Opens and closes without loading or saving; a test of those steps puts in a callback of its
    // own.
    d.compress = [s](std::function<QFuture<QByteArray>()>, std::function<QFuture<bool>(const QByteArray&)>,
                     std::optional<quint64>) {
      s->asked.append(QStringLiteral("compress"));
      return succeeded();
    };
    d.merge = [s] {
      s->asked.append(QStringLiteral("merge"));
      return succeeded(next(s->merged, std::shared_ptr<PdfDocument>()));
    };
    d.reorderPages = [s](int, int) {
      s->asked.append(QStringLiteral("reorder"));
      return succeeded(next(s->order, std::optional<QList<int>>()));
    };
    d.properties = [s] {
      s->asked.append(QStringLiteral("properties"));
      return succeeded(true);
    };
    d.sendForSigning = [s](const SendForSigningRequest&) {
      s->asked.append(QStringLiteral("send"));
      return succeeded(next(s->signers, std::optional<int>()));
    };
    return d;
  }

  ViewerFlows* flows() const { return viewer->flows(); }
  EditSession* session() const { return viewer->session(); }
  // The engine calls made since the fixture finished opening its document.
  std::vector<int> calls() const { return FakeEngine::ids(opened); }
  // Puts the placement in the list directly, past the session's own editing methods, and therefore
  // sends the change signal itself.
  void place(PlacementPtr p) {
    EditSessionProbe::placements(*session()).append(std::move(p));
    emit session()->changed();
  }
  // Waits for the flow and then lets the remaining events run, so that notices and counters are
  // complete on return. ASSERT_TRUE needs a function returning void and leaves just this function:
  // after a timeout the test itself carries on.
  template <class T>
  void run(QFuture<T> future) {
    ASSERT_TRUE(awaitFinished(future));
    folvane::test::settle();
  }

  // Declared first and so destroyed last: the folder stays until the document and the viewer are
  // gone.
  QTemporaryDir dir;
  std::shared_ptr<Script> script;
  std::shared_ptr<PdfDocument> doc;
  FakeEngine engine;
  std::size_t opened = 0;
  // Declared after `doc`, so the viewer is destroyed before the document it points to.
  std::unique_ptr<ViewerState> viewer;
  QStringList notices;
  QStringList written;
  QList<QByteArray> adopted;
  QList<RecentFile> recent;
  int serverSeals = 0;
  int searches = 0;
  // Set to a message to make the server seal fail with it; empty lets the seal succeed.
  std::optional<QString> sealFailure;
  // Empty unless a test fills it in, which stands for a print sent to a printer.
  ViewerFlows::PrintedFile printedFile;
  std::function<QFuture<std::optional<quint32>>()> printAnswer = [] {
    return succeeded(std::optional<quint32>(1));
  };
  // What the check of a certificate-signed file reports; this default passes.
  PdfLockInfo signedCheck{true, false, 1, false};
  bool maySend = true;
};

}  // namespace folvane::app::test
