// Removing, restoring and adopting digital signatures through the session,
// with the bridge calls replaced by recording fakes.
#include <QPromise>

#include "bridge/bridge_error.h"
#include "document/fake_renderer.h"
#include "edit_session/session_fixture.h"

namespace folvane::app::test {
namespace {

using folvane::test::Bytes;
using folvane::test::FakeCore;
using folvane::test::okFrame;
using folvane::test::solidPicture;
using folvane::test::spinUntil;
using folvane::test::waitFor;

// Drives the session's removal, restoring and adoption of signatures on a fake document, with
// three services swapped for lambdas that write into one shared record. A test sets the answer or
// failure first, acts on the session, then reads the counters to see whether the service was
// reached and the document to see what was made of the answer. Removal and restoring answer at
// once, while adoption hands out a future that the test finishes itself, so the state before and
// after the answer can be checked apart. The lambdas refer to the record, so it is declared before
// the session and outlives it.
struct Calls {
  int removes = 0;
  int restores = 0;
  QList<QByteArray> adopted;
  std::optional<BridgeError> failure;
  PdfLock answer = PdfLock::none;
  std::shared_ptr<QPromise<PdfLock>> pendingAdopt;
};

EditSession::Services recording(Calls& calls) {
  EditSession::Services s = EditSession::Services::standard();
  s.removeSignatures = [&calls](quint32) {
    ++calls.removes;
    // The call is counted before the throw, so a refused call still shows in the counter.
    if (calls.failure) throw *calls.failure;
    return calls.answer;
  };
  s.restoreSignatures = [&calls](quint32) {
    ++calls.restores;
    if (calls.failure) throw *calls.failure;
    return calls.answer;
  };
  s.adoptSignatures = [&calls](quint32, const QByteArray& bytes) {
    calls.adopted.append(bytes);
    // Each adoption gets a new promise. A second call would drop the first one, and a QPromise
    // destroyed unfinished cancels its future.
    calls.pendingAdopt = std::make_shared<QPromise<PdfLock>>();
    calls.pendingAdopt->start();
    return calls.pendingAdopt->future();
  };
  return s;
}

// Lock and signature state are set independently, so a row can pair an open lock with a removed
// signature.
FakeDocumentRecipe signedRecipe(PdfLock lock, bool removable, bool removed) {
  FakeDocumentRecipe r;
  r.lock = lock;
  r.signatures = signedState(removable, removed);
  return r;
}

TEST(Signatures, RemovingNeedsARemovableSealedSignature) {
  struct Case {
    const char* name;
    PdfLock lock;
    bool removable, removed;
    bool calls;
  } cases[] = {
      {"sealed and removable", PdfLock::sealed, true, false, true},
      {"sealed, not removable", PdfLock::sealed, false, false, false},
      {"sign only", PdfLock::signOnly, true, false, false},
      {"already removed", PdfLock::none, true, true, false},
  };
  for (const auto& c : cases) {
    Calls calls;
    // A new record and session per row keep the counts from adding up across rows.
    SessionOn s(signedRecipe(c.lock, c.removable, c.removed), false, recording(calls));
    s.session->removeSignatures();
    EXPECT_EQ(calls.removes, c.calls ? 1 : 0) << c.name;
    if (!c.calls) continue;
    // The open lock is the service's answer, which defaults to none; the session takes it over
    // from there.
    EXPECT_EQ(s.doc->lockLevel(), PdfLock::none);
    EXPECT_TRUE(s.doc->signatureState().removed);
    // Removal only flips the removed flag. The signature stays listed, which leaves something to
    // restore.
    EXPECT_EQ(s.doc->signatureState().signatures.size(), 1u);
    EXPECT_TRUE(s.session->pdfaEditing());
    EXPECT_TRUE(s.session->signaturesRemoved());
    EXPECT_TRUE(s.session->canEdit());
    EXPECT_TRUE(s.session->canRestoreSignatures());
  }
}

TEST(Signatures, ARefusedRemovalChangesNothing) {
  Calls calls;
  calls.failure = BridgeError::core(QStringLiteral(
      "PDF-fout: dit document is verzegeld: de handtekening kan er niet af en het kan niet worden gewijzigd"));
  SessionOn s(signedRecipe(PdfLock::sealed, true, false), false, recording(calls));
  // The bridge error passes through the session to the caller, and the document must not have been
  // touched before it.
  EXPECT_THROW(s.session->removeSignatures(), BridgeError);
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::sealed);
  EXPECT_FALSE(s.doc->signatureState().removed);
  EXPECT_FALSE(s.session->pdfaEditing());
}

TEST(Signatures, RestoringIsRefusedWhileDirtyOrBusy) {
  struct Case {
    const char* name;
    bool changed, pending, busy;
    bool calls;
  } cases[] = {
      {"clean", false, false, false, true},
      {"committed changes", true, false, false, false},
      {"a pending mark", false, true, false, false},
      {"a save running", false, false, true, false},
  };
  for (const auto& c : cases) {
    Calls calls;
    // Restoring hands back the sealed lock, so the document's lock shows whether the answer was
    // taken over.
    calls.answer = PdfLock::sealed;
    SessionOn s(signedRecipe(PdfLock::none, true, true), c.changed, recording(calls));
    // Each refused row sets exactly one obstacle, so a refusal can be traced to a single
    // condition.
    if (c.pending) s.session->addRedaction(0, QRectF(0.1, 0.1, 0.1, 0.1));
    s.session->setBusy(c.busy);
    // Armed beforehand because a restore that goes through must disarm, while a refused one leaves
    // the signature armed.
    s.session->arm(ArmedSignature{drawnSignature(2)});
    s.session->restoreSignatures();
    EXPECT_EQ(calls.restores, c.calls ? 1 : 0) << c.name;
    EXPECT_EQ(s.doc->lockLevel(), c.calls ? PdfLock::sealed : PdfLock::none) << c.name;
    EXPECT_EQ(s.doc->signatureState().removed, !c.calls) << c.name;
    EXPECT_EQ(s.session->isArmed(), !c.calls) << c.name;
  }
}

TEST(Signatures, AdoptingASignedCopyForgetsWhatWasReadOfTheFormerDocument) {
  Calls calls;
  SessionOn s({}, false, recording(calls));
  // A page picture in the cache, text and comment answers, an overlay.
  FakeCore::get().asyncAnswer = [](int id, const Bytes& message) -> std::optional<Bytes> {
    if (id != 42) return std::nullopt;
    bridge::WireReader r(message.data(), message.size());
    // The reader moves forward with each read, so two values must be consumed before width and
    // height come up.
    r.scalar<std::uint32_t>();
    r.scalar<std::uint32_t>();
    const auto width = r.scalar<std::uint32_t>();
    const auto height = r.scalar<std::uint32_t>();
    return okFrame(solidPicture(width, height, Qt::white));
  };
  PageRenderer* pages = s.doc->pages();
  pages->setVisiblePages({0});
  pages->request(0, 256);
  // The page has to be current first, or the closing check that it is no longer current would
  // prove nothing.
  ASSERT_TRUE(spinUntil([&] { return pages->isCurrent(0); }));
  s.session->textItems(0);
  s.session->textBlocks(0);
  // An empty future is enough here, since only the presence of the cache entry is checked later.
  EditSessionProbe::commentCache(*s.session).insert(0, QFuture<QList<DocComment>>());
  EditSessionProbe::pendingTexts(*s.session)[0].append(PendingText{PdfTextItem{}, QStringLiteral("nieuw"), false});
  s.session->arm(ArmedSignature{drawnSignature(2)});
  ASSERT_TRUE(s.session->hasCachedText(0));

  // The engine now reports the signed copy's state.
  FakeCore::get().syncAnswer = [](int id, const Bytes&) -> std::optional<Bytes> {
    // Set only after the caches are filled, so the signed state can reach the document only
    // through the adoption.
    if (id == 58) return okFrame(signedState(false, false));
    return Bytes{0};
  };
  int notified = 0;
  QObject::connect(s.session.get(), &EditSession::changed, [&] { ++notified; });
  QFuture<void> adopted = s.session->adoptSignatures(QByteArray("ondertekend"));
  EXPECT_EQ(calls.adopted, QList<QByteArray>{QByteArray("ondertekend")});
  EXPECT_EQ(notified, 0) << "nothing changes before the core answers";
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::none);
  // The result goes in before finish, because a finished promise takes no more results.
  calls.pendingAdopt->addResult(PdfLock::sealed);
  calls.pendingAdopt->finish();
  ASSERT_TRUE(waitFor(adopted));
  // Lock, caches, pending texts and armed signature all change, yet listeners hear of it once.
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::sealed);
  EXPECT_EQ(s.doc->signatureState().signatures.size(), 1u);
  EXPECT_TRUE(s.session->digitallySigned());
  EXPECT_FALSE(s.session->isArmed());
  EXPECT_FALSE(s.session->hasCachedText(0));
  EXPECT_FALSE(s.session->hasCachedComments(0));
  EXPECT_TRUE(s.session->pendingTexts().isEmpty());
  EXPECT_FALSE(pages->isCurrent(0)) << "the page renders again";
}

TEST(Signatures, AFailedAdoptionChangesNothing) {
  Calls calls;
  SessionOn s({}, false, recording(calls));
  // Fills the text cache, so the last check can show that a failed adoption does not clear it.
  s.session->textItems(0);
  QFuture<void> adopted = s.session->adoptSignatures(QByteArray("kapot"));
  calls.pendingAdopt->setException(std::make_exception_ptr(BridgeError::core(QStringLiteral("PDF-fout: kapot"))));
  calls.pendingAdopt->finish();
  ASSERT_TRUE(waitFor(adopted));
  // waitFor also returns true for a future that ended in an exception; waitForFinished is what
  // rethrows it.
  EXPECT_THROW(adopted.waitForFinished(), BridgeError);
  EXPECT_EQ(s.doc->lockLevel(), PdfLock::none);
  EXPECT_TRUE(s.session->hasCachedText(0));
}

}  // namespace
}  // namespace folvane::app::test
