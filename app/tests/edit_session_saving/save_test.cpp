// Saving, saving as bytes and sealing on the stand-in core: the order of the
// writes, the busy and change flags, the refusals, and the server seal's
// checks with a fake seal.
#include <QTemporaryDir>

#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/session_errors.h"
#include "core/signing/signing_api_exception.h"
#include "edit_session_saving/fake_engine.h"
#include "edit_session_saving/placements_fixture.h"
#include "folvane/bridge/wire_codec.h"
#include "support/await.h"

namespace folvane::app::test {
namespace {

const QString kBusy = QStringLiteral("Wacht tot opslaan klaar is en probeer het opnieuw.");

template <class T>
QString failureOfFuture(const QFuture<T>& future) {
  EXPECT_TRUE(awaitFinished(future));
  const std::exception_ptr failure = failureOf(future);
  return failure ? failureText(failure) : QString();
}

// The lock a save call (48 or 49) asked for: its last argument.
PdfLock lockOf(int id) {
  const Bytes& m = FakeEngine::lastMessage(id);
  bridge::WireReader r(m.data(), m.size());
  r.scalar<std::uint32_t>();
  if (id == 49) r.string();
  return bridge::Wire<PdfLock>::read(r);
}

struct SealCalls {
  QList<QByteArray> sealed;
  QList<QByteArray> inspected;
  QList<QByteArray> adopted;
};

// Services whose seal answers `answer`, whose lock check reports `info`, and
// whose adoption answers sealed (or fails with `adoptFailure`).
EditSession::Services fakeSeal(SealCalls& calls, QByteArray answer, PdfLockInfo info,
                               std::optional<QString> adoptFailure = std::nullopt) {
  EditSession::Services s = EditSession::Services::standard();
  s.serverSeal = [&calls, answer](const QByteArray& bytes, const QString&, int) {
    calls.sealed.append(bytes);
    return succeeded(answer);
  };
  s.inspectLock = [&calls, info](const QByteArray& bytes) {
    calls.inspected.append(bytes);
    return succeeded(info);
  };
  s.adoptSignatures = [&calls, adoptFailure](quint32, const QByteArray& bytes) {
    calls.adopted.append(bytes);
    if (adoptFailure) return failedWith<PdfLock>(UserError(*adoptFailure));
    return succeeded(PdfLock::sealed);
  };
  return s;
}

PdfLockInfo lockInfo(bool opened, bool sealed, quint32 signatures) {
  PdfLockInfo info;
  info.opened = opened;
  info.encrypted = sealed;
  info.sealed = sealed;
  info.signatureCount = signatures;
  return info;
}

// With redaction marks every item goes into a copy, whose file is written;
// then the open document takes them.
TEST(Save, WritesItemsInOrderThenTheFileAndClearsTheChangeFlag) {
  SavingSession s({}, true);
  answerCopy(s.engine);
  EditSessionProbe::placements(*s.session) = mixedItems();
  EditSessionProbe::redactions(*s.session).append(RedactionMark(0, QRectF(0.1, 0.8, 0.2, 0.05)));
  QList<bool> busyWhenNotified;
  QObject::connect(s.session.get(), &EditSession::changed, [&] { busyWhenNotified.append(s.session->busy()); });
  auto future = s.session->save();
  ASSERT_TRUE(awaitFinished(future));
  EXPECT_EQ(failureOfFuture(future), QString());
  EXPECT_EQ(s.calls(), (std::vector<int>{47, 33, 12, 9, 10, 8, 39, 49, 12, 9, 10, 8, 39, 24, 15}));
  EXPECT_EQ(lockOf(49), PdfLock::none);
  EXPECT_TRUE(s.session->placements().isEmpty());
  EXPECT_TRUE(s.session->redactions().isEmpty());
  EXPECT_FALSE(s.session->dirty());
  EXPECT_FALSE(s.session->busy());
  EXPECT_EQ(busyWhenNotified, (QList<bool>{true, false}));
}

TEST(Save, SealingSavesSealedAndLocksTheSession) {
  SavingSession s;
  EditSessionProbe::placements(*s.session).append(checkMarkAt(0));
  auto future = s.session->save(true);
  ASSERT_TRUE(awaitFinished(future));
  EXPECT_EQ(failureOfFuture(future), QString());
  EXPECT_EQ(lockOf(49), PdfLock::sealed);
  // The file holds what the open document holds: the mark goes into the
  // open document once, and that is written sealed.
  EXPECT_EQ(s.calls(), (std::vector<int>{10, 49, 38}));
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::sealed);
  EXPECT_FALSE(s.session->canEdit());
}

TEST(Save, RefusalsBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    PdfLock lock;
    bool busy;
    std::function<QString(EditSession&)> call;
    QString expected;
  };
  const QString sealedText = QStringLiteral("Dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd.");
  const Case cases[] = {
      {"save sealed", PdfLock::sealed, false, [](EditSession& e) { return failureOfFuture(e.save()); }, sealedText},
      {"seal sealed", PdfLock::sealed, false, [](EditSession& e) { return failureOfFuture(e.save(true)); }, sealedText},
      {"sealedBytes sealed", PdfLock::sealed, false, [](EditSession& e) { return failureOfFuture(e.sealedBytes()); },
       sealedText},
      {"saveSealed sealed", PdfLock::sealed, false, [](EditSession& e) { return failureOfFuture(e.saveSealed()); },
       sealedText},
      {"save busy", PdfLock::none, true, [](EditSession& e) { return failureOfFuture(e.save()); }, kBusy},
      {"saveBytes busy", PdfLock::none, true, [](EditSession& e) { return failureOfFuture(e.saveBytes()); }, kBusy},
      {"sealedBytes busy", PdfLock::none, true, [](EditSession& e) { return failureOfFuture(e.sealedBytes()); },
       kBusy},
      {"saveSealed busy", PdfLock::none, true, [](EditSession& e) { return failureOfFuture(e.saveSealed()); }, kBusy},
  };
  for (const Case& c : cases) {
    FakeDocumentRecipe recipe;
    recipe.lock = c.lock;
    SavingSession s(recipe);
    EditSessionProbe::placements(*s.session).append(checkMarkAt(0));
    EditSessionProbe::setBusy(*s.session, c.busy);
    EXPECT_EQ(c.call(*s.session), c.expected) << c.name;
    EXPECT_TRUE(s.calls().empty()) << c.name;
    EXPECT_EQ(s.session->placements().size(), 1) << c.name;
  }
}

TEST(Save, ASecondSaveWhileTheFirstRunsWritesNothingTwice) {
  SavingSession s;
  s.engine.handlers[12] = [](const Bytes&) { return std::optional<Bytes>(); };  // the text waits
  EditSessionProbe::placements(*s.session) = {textBox(0, QStringLiteral("Een")), checkMarkAt(0)};
  auto first = s.session->save();
  ASSERT_TRUE(s.session->busy());
  auto second = s.session->save();
  auto bytes = s.session->saveBytes();
  EXPECT_EQ(failureOfFuture(second), kBusy);
  EXPECT_EQ(failureOfFuture(bytes), kBusy);
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !s.engine.waiting.empty(); }));
  ASSERT_TRUE(s.engine.answerWaiting(okFrame()));
  ASSERT_TRUE(awaitFinished(first));
  EXPECT_EQ(failureOfFuture(first), QString());
  EXPECT_EQ(FakeEngine::count(12), 1);
  EXPECT_EQ(FakeEngine::count(10), 1);
  EXPECT_EQ(FakeEngine::count(49), 1);
}

// The document handle a call was sent for (its first argument).
std::uint32_t handleOf(const Bytes& message) {
  bridge::WireReader r(message.data(), message.size());
  return r.scalar<std::uint32_t>();
}

// The password an open call (33 bytes, 34 file) was sent with.
std::optional<std::string> passwordOf(int id) {
  const Bytes& m = FakeEngine::lastMessage(id);
  bridge::WireReader r(m.data(), m.size());
  if (id == 33) {
    bridge::Wire<bridge::Bytes>::read(r);
  } else {
    r.string();
  }
  return bridge::Wire<bridge::Opt<bridge::Str>>::read(r);
}

// A write that fails leaves every item pending and the open document as it
// was: in a copy (something committed since the file was written) the copy
// is closed; in place the document is read back from its file, with its
// password, and takes the place of the written-into handle.
TEST(Save, AFailedWriteKeepsEveryItemPendingAndClearsBusy) {
  struct Case {
    const char* name;
    bool changed;
    int failing;  // the call that fails
    std::vector<int> calls;
  };
  const Case cases[] = {
      {"copy, an item", true, 9, {47, 33, 12, 9, 15}},
      {"copy, the file", true, 49, {47, 33, 12, 9, 10, 8, 49, 15}},
      {"in place, an item", false, 9, {12, 9, 34, 28, 58, 15}},
      {"in place, the file", false, 49, {12, 9, 10, 8, 49, 34, 28, 58, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDocumentRecipe recipe;
    recipe.password = QStringLiteral("geheim");
    SavingSession s(recipe, c.changed);
    answerCopy(s.engine);
    s.engine.handlers[c.failing] = [](const Bytes&) { return failFrame("PDF-fout: geen ruimte"); };
    EditSessionProbe::placements(*s.session) = mixedItems();
    auto future = s.session->save();
    EXPECT_EQ(failureOfFuture(future), QStringLiteral("PDF-fout: geen ruimte"));
    EXPECT_EQ(s.calls(), c.calls);
    EXPECT_EQ(s.session->placements().size(), 8);
    EXPECT_EQ(s.session->isChanged(), c.changed);
    EXPECT_FALSE(s.session->busy());
    if (c.changed) {
      EXPECT_EQ(s.doc->handle(), 7u);
      EXPECT_EQ(passwordOf(33), std::optional<std::string>("geheim"));
    } else {
      EXPECT_EQ(s.doc->handle(), kReadBack);
      EXPECT_EQ(handleOf(FakeEngine::lastMessage(15)), 7u);  // the written-into handle closed
      EXPECT_EQ(passwordOf(34), std::optional<std::string>("geheim"));
    }
  }
}

// Should the file not open again either, the open document keeps what was
// written into it: those items are no longer pending, the document changed.
TEST(Save, AFailedSaveInPlaceThatCannotBeReadBackKeepsTheWrittenItems) {
  SavingSession s;
  s.engine.handlers[49] = [](const Bytes&) { return failFrame("PDF-fout: geen ruimte"); };
  s.engine.handlers[34] = [](const Bytes&) { return failFrame("bestand weg"); };
  EditSessionProbe::placements(*s.session) = {textBox(0, QStringLiteral("Een")), checkMarkAt(0)};
  auto future = s.session->save();
  EXPECT_EQ(failureOfFuture(future), QStringLiteral("PDF-fout: geen ruimte"));
  EXPECT_TRUE(s.session->placements().isEmpty());
  EXPECT_TRUE(s.session->isChanged());
  EXPECT_TRUE(s.session->dirty());
  EXPECT_EQ(s.doc->handle(), 7u);
}

// Bytes whose file is never written, a seal the server refuses, a sealed
// file that cannot be written: the items go into a copy each time and stay
// pending, and the open document takes nothing.
TEST(Save, NothingReachesTheOpenDocumentUntilItsFileIsWritten) {
  struct Case {
    const char* name;
    std::function<QString(EditSession&)> call;
    QString failure;
  };
  const QString refused = QStringLiteral("De server gaf een document zonder digitale handtekening terug.");
  const Case cases[] = {
      {"bytes not written", [](EditSession& e) { return failureOfFuture(e.saveBytes()); }, QString()},
      {"sealed bytes not written", [](EditSession& e) { return failureOfFuture(e.saveBytes(true)); }, QString()},
      {"seal refused", [](EditSession& e) { return failureOfFuture(e.sealedBytes()); }, refused},
      {"seal refused on save", [](EditSession& e) { return failureOfFuture(e.saveSealed()); }, refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SealCalls calls;
    SavingSession s({}, false, fakeSeal(calls, QByteArray("verzegeld"), lockInfo(true, false, 0)));
    answerCopy(s.engine);
    EditSessionProbe::placements(*s.session) = {checkMarkAt(0), signatureAt(0)};
    EXPECT_EQ(c.call(*s.session), c.failure);
    EXPECT_EQ(s.session->placements().size(), 2);
    EXPECT_TRUE(s.session->hasPendingSignatures());
    EXPECT_FALSE(s.session->isChanged());
    EXPECT_EQ(FakeEngine::count(10), 2);  // both into the copy only
    EXPECT_EQ(FakeEngine::count(15), 1);  // the copy closed
    EXPECT_EQ(FakeEngine::count(62), 0);
    EXPECT_FALSE(s.session->busy());
  }
}

TEST(Save, ABlankTextBoxAloneWritesTheFileUnchanged) {
  SavingSession s;
  EditSessionProbe::placements(*s.session).append(textBox(0, QStringLiteral("  \n\t")));
  auto future = s.session->save();
  ASSERT_TRUE(awaitFinished(future));
  EXPECT_EQ(s.calls(), (std::vector<int>{49}));
  EXPECT_TRUE(s.session->placements().isEmpty());
  EXPECT_FALSE(s.session->dirty());
}

TEST(SaveBytes, KeepTheChangeFlagUntilSavedAs) {
  QTemporaryDir dir;
  SavingSession s;
  s.engine.handlers[48] = [](const Bytes&) { return okFrame(std::vector<std::uint8_t>{'%', 'P'}); };
  EditSessionProbe::placements(*s.session).append(checkMarkAt(0));
  auto future = s.session->saveBytes(true);
  ASSERT_TRUE(awaitFinished(future));
  EXPECT_EQ(future.result(), QByteArray("%P"));
  EXPECT_EQ(lockOf(48), PdfLock::sealed);
  EXPECT_TRUE(s.session->dirty());
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::none);
  const QString path = dir.filePath(QStringLiteral("kopie.pdf"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The open document takes the mark the bytes hold, then the file's place.
  ASSERT_TRUE(awaitFinished(s.session->savedAs(path, true)));
  EXPECT_TRUE(s.session->placements().isEmpty());
  EXPECT_EQ(s.doc->name(), QStringLiteral("kopie.pdf"));
  EXPECT_EQ(s.doc->path(), path);
  EXPECT_FALSE(s.session->dirty());
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::sealed);
}

TEST(SealedBytes, TheServersAnswerIsChecked) {
  struct Case {
    PdfLockInfo info;
    QString expected;
  } cases[] = {
      {lockInfo(false, false, 0), QStringLiteral("Het verzegelde document van de server is niet te openen.")},
      {lockInfo(true, false, 1), QStringLiteral("De server gaf een document terug dat nog bewerkt kan worden.")},
      {lockInfo(true, false, 0), QStringLiteral("De server gaf een document zonder digitale handtekening terug.")},
      {lockInfo(true, true, 1), QString()},
  };
  for (const Case& c : cases) {
    SealCalls calls;
    SavingSession s({}, true, fakeSeal(calls, QByteArray("verzegeld"), c.info));
    s.engine.handlers[47] = [](const Bytes&) { return okFrame(std::vector<std::uint8_t>{'o', 'u', 'd'}); };
    EditSessionProbe::placements(*s.session).append(checkMarkAt(0));
    auto future = s.session->sealedBytes();
    EXPECT_EQ(failureOfFuture(future), c.expected) << c.expected.toStdString();
    EXPECT_EQ(calls.sealed, (QList<QByteArray>{"oud"}));
    EXPECT_EQ(calls.inspected, (QList<QByteArray>{"verzegeld"}));
    if (c.expected.isEmpty()) {
      EXPECT_EQ(future.result(), QByteArray("verzegeld"));
    } else {
      bool isSeal = false;
      try {
        std::rethrow_exception(failureOf(future));
      } catch (const SealException&) {
        isSeal = true;
      } catch (...) {
      }
      EXPECT_TRUE(isSeal);
    }
    EXPECT_TRUE(s.session->dirty());
    EXPECT_EQ(s.doc->lockLevel(), PdfLock::none);
    EXPECT_FALSE(s.session->busy());
  }
}

TEST(SealedBytes, WithoutAServerTheSealFailsWithTheSetUpText) {
  SavingSession s;
  auto future = s.session->sealedBytes();
  ASSERT_TRUE(awaitFinished(future));
  bool signingFailure = false;
  try {
    std::rethrow_exception(failureOf(future));
  } catch (const SigningApiException& e) {
    signingFailure = true;
    EXPECT_EQ(e.message(),
              QStringLiteral("Er is nog geen Kestrow-server ingesteld. Dat doe je via \"Laten ondertekenen\"."));
  } catch (...) {
  }
  EXPECT_TRUE(signingFailure);
}

TEST(SaveSealed, BusyThroughoutThenTheSessionHoldsTheSealedDocument) {
  SealCalls calls;
  SavingSession s({}, true, fakeSeal(calls, QByteArray("verzegeld"), lockInfo(true, true, 1)));
  answerCopy(s.engine);
  s.engine.handlers[62] = [](const Bytes&) { return std::optional<Bytes>(); };  // the write waits
  EditSessionProbe::placements(*s.session).append(checkMarkAt(0));
  QList<bool> busyWhenNotified;
  QObject::connect(s.session.get(), &EditSession::changed, [&] { busyWhenNotified.append(s.session->busy()); });
  auto future = s.session->saveSealed();
  ASSERT_TRUE(folvane::test::spinUntil([&] { return !s.engine.waiting.empty(); }));
  EXPECT_TRUE(s.session->busy());
  EXPECT_EQ(failureOfFuture(s.session->save()), kBusy);
  ASSERT_TRUE(s.engine.answerWaiting(okFrame()));
  ASSERT_TRUE(awaitFinished(future));
  EXPECT_EQ(failureOfFuture(future), QString());
  // The copy with the mark goes to the server; once the sealed file is
  // written the open document takes the mark, then the signature.
  EXPECT_EQ(s.calls(), (std::vector<int>{47, 33, 10, 47, 15, 62, 10, 58, 38}));
  EXPECT_EQ(calls.adopted, (QList<QByteArray>{"verzegeld"}));
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::sealed);
  EXPECT_FALSE(s.session->dirty());
  EXPECT_EQ(busyWhenNotified, (QList<bool>{true, false}));
}

TEST(SaveSealed, AFailedAdoptionLeavesTheFileWrittenAndTheSessionSealed) {
  SealCalls calls;
  SavingSession s({}, true,
                  fakeSeal(calls, QByteArray("verzegeld"), lockInfo(true, true, 1), QStringLiteral("PDF-fout: kapot")));
  auto future = s.session->saveSealed();
  EXPECT_EQ(failureOfFuture(future), QStringLiteral("PDF-fout: kapot"));
  EXPECT_EQ(FakeEngine::count(62), 1);
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::sealed);
  EXPECT_FALSE(s.session->dirty());
  EXPECT_FALSE(s.session->busy());
}

}  // namespace
}  // namespace folvane::app::test
