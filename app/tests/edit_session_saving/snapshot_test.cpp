// Snapshots for print, merge and compare on the stand-in core: the live
// document when nothing is pending, else a copy that holds the pending work
// while the items stay pending.
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/edit_session/session_errors.h"
#include "edit_session_saving/fake_engine.h"
#include "edit_session_saving/placements_fixture.h"
#include "folvane/bridge/wire_codec.h"
#include "support/await.h"

namespace folvane::app::test {
namespace {

// The document handle a call was sent for (its first argument).
std::uint32_t handleOf(const Bytes& message) {
  bridge::WireReader r(message.data(), message.size());
  return r.scalar<std::uint32_t>();
}

TEST(Snapshot, NothingPendingGivesTheLiveDocument) {
  SavingSession s;
  EditSessionProbe::placements(*s.session).append(textBox(0, QStringLiteral("   ")));
  auto future = s.session->snapshot();
  ASSERT_TRUE(awaitFinished(future));
  const DocSnapshot snap = future.result();
  EXPECT_EQ(snap.handle, s.doc->handle());
  EXPECT_FALSE(snap.owned);
  EXPECT_TRUE(s.calls().empty());
}

TEST(Snapshot, PendingWorkGoesIntoACopyAndStaysPending) {
  SavingSession s;
  answerCopy(s.engine);
  auto& list = EditSessionProbe::placements(*s.session);
  list = mixedItems();
  list.append(textBox(0, QStringLiteral(" \n ")));  // blank: left out
  EditSessionProbe::redactions(*s.session).append(RedactionMark(0, QRectF(0.1, 0.8, 0.2, 0.05)));
  auto future = s.session->snapshot();
  ASSERT_TRUE(awaitFinished(future));
  DocSnapshot snap = future.result();
  EXPECT_EQ(snap.handle, kCopy);
  EXPECT_TRUE(snap.owned);
  // Bytes, the copy, then text, image and ink in list order, one call for
  // the five fields, then the redactions.
  EXPECT_EQ(s.calls(), (std::vector<int>{47, 33, 12, 9, 10, 8, 39}));
  for (int id : {12, 9, 10, 8, 39}) EXPECT_EQ(handleOf(FakeEngine::lastMessage(id)), kCopy) << id;
  {
    bridge::WireReader r(FakeEngine::lastMessage(8).data(), FakeEngine::lastMessage(8).size());
    r.scalar<std::uint32_t>();
    const auto fields = bridge::Wire<bridge::List<PdfNewField>>::read(r);
    ASSERT_EQ(fields.size(), 5u);
    const PdfFieldKind kinds[] = {PdfFieldKind::text, PdfFieldKind::checkbox, PdfFieldKind::text,
                                  PdfFieldKind::checkbox, PdfFieldKind::text};
    const bool checked[] = {false, true, false, false, false};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(fields[i].kind, kinds[i]) << i;
      EXPECT_EQ(fields[i].checked, checked[i]) << i;
    }
  }
  EXPECT_EQ(s.session->placements().size(), 9);
  EXPECT_EQ(s.session->redactions().size(), 1);
  EXPECT_FALSE(s.session->isChanged());
  snap.release();
}

// Print, merge and compare take this copy: a protected document's saved
// bytes open with the password the document was opened with.
TEST(Snapshot, AProtectedDocumentsCopyOpensWithItsPassword) {
  FakeDocumentRecipe recipe;
  recipe.password = QStringLiteral("geheim");
  SavingSession s(recipe);
  EditSessionProbe::placements(*s.session).append(textBox(0, QStringLiteral("Gezien")));
  auto future = s.session->snapshot();
  ASSERT_TRUE(awaitFinished(future));
  DocSnapshot snap = future.result();
  EXPECT_EQ(snap.handle, kCopy);
  const Bytes& open = FakeEngine::lastMessage(33);
  bridge::WireReader r(open.data(), open.size());
  bridge::Wire<bridge::Bytes>::read(r);
  EXPECT_EQ(bridge::Wire<bridge::Opt<bridge::Str>>::read(r), std::optional<std::string>("geheim"));
  EXPECT_EQ(s.session->placements().size(), 1);
  snap.release();
  // Closing the document forgets the password.
  s.doc->close();
  EXPECT_FALSE(s.doc->password().has_value());
}

TEST(Snapshot, AFailureClosesTheCopyAndReachesTheCaller) {
  SavingSession s;
  answerCopy(s.engine);
  s.engine.handlers[9] = [](const Bytes&) { return failFrame("PDF-fout: beeld kapot"); };
  EditSessionProbe::placements(*s.session) = mixedItems();
  auto future = s.session->snapshot();
  ASSERT_TRUE(awaitFinished(future));
  EXPECT_EQ(failureText(failureOf(future)), QStringLiteral("PDF-fout: beeld kapot"));
  EXPECT_EQ(s.calls(), (std::vector<int>{47, 33, 12, 9, 15}));
  EXPECT_EQ(handleOf(FakeEngine::lastMessage(15)), kCopy);
  EXPECT_EQ(s.session->placements().size(), 8);
}

TEST(Snapshot, RefusedWhileASaveRuns) {
  SavingSession s;
  EditSessionProbe::placements(*s.session) = mixedItems();
  EditSessionProbe::setBusy(*s.session, true);
  auto future = s.session->snapshot();
  ASSERT_TRUE(awaitFinished(future));
  EXPECT_EQ(failureText(failureOf(future)), QStringLiteral("Wacht tot opslaan klaar is en probeer het opnieuw."));
  EXPECT_TRUE(s.calls().empty());
}

}  // namespace
}  // namespace folvane::app::test
