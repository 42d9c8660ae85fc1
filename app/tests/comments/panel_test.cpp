// The comment panel over a session of the stand-in core: loading by
// revision, the filter and its counts, cards, replies and their failures.
#include <QSignalSpy>

#include "comments/comment_fixture.h"
#include "core/comments/comment_dates.h"
#include "core/comments/comment_panel_model.h"

namespace folvane::app::test {
namespace {

using folvane::test::settle;

// Adds a panel to the shared fixture and fixes the time zone, so that dates on the cards read the
// same on each machine.
class CommentPanelTest : public CommentFixture {
 protected:
  void SetUp() override {
    // The base sets up first and is torn down last, so the clock is changed only while the fixture
    // stands.
    CommentFixture::SetUp();
    CommentClock::set([] { return QDateTime::currentDateTimeUtc(); }, QTimeZone::utc());
  }
  void TearDown() override {
    CommentClock::reset();
    CommentFixture::TearDown();
  }
  // The panel loads in answer to `setSession`; after `settle` its rows can be read.
  std::unique_ptr<CommentPanelModel> openPanel() {
    auto panel = std::make_unique<CommentPanelModel>(nullptr, screens);
    panel->setSession(&session());
    settle();
    return panel;
  }
  // An empty map means that no such card is shown, which the filter tests rely on. The page label
  // rows are passed over, since their key does not match.
  static QVariantMap card(const CommentPanelModel& panel, const QString& key) {
    for (const QVariant& row : panel.rows()) {
      const QVariantMap map = row.toMap();
      if (map.value(QStringLiteral("key")) == key) return map;
    }
    return {};
  }
  // Each label holds the name and the count together, such as "Open  1" with two spaces.
  static QStringList chipLabels(const CommentPanelModel& panel) {
    QStringList out;
    for (const QVariant& chip : panel.chips()) out.append(chip.toMap().value(QStringLiteral("label")).toString());
    return out;
  }
  // A page-0 thread "a" (open) and a page-1 thread "b" (resolved).
  void twoThreads() {
    // Replaces the session with one of two pages, so it must run before `openPanel` hands the
    // session to a panel. The new session has its own engine, and the listing handler has to be
    // installed again.
    s = std::make_unique<SavingSession>(FakeDocumentRecipe{7, {QSizeF(595, 842), QSizeF(595, 842)}});
    s->engine.handlers[27] = [this](const Bytes& m) -> std::optional<Bytes> {
      ++listings;
      bridge::WireReader r(m.data(), m.size());
      // The page is the second number of the message; the first is read just to move past it.
      r.scalar<std::uint32_t>();
      const std::uint32_t page = r.scalar<std::uint32_t>();
      std::vector<PdfComment> out;
      if (page == 0) {
        out = {record(0, "open", "Anna", true, "a")};
        // The flag is read at each request, so a test can change what the next listing returns.
        // The extra state reply is what turns thread "a" into a resolved one.
        if (resolvedA) out.push_back(record(1, "", "Anna", true, "sa", "a", "Completed"));
      } else {
        // Comment "b" is markup rather than a note, which its card shows as `atMarkup`.
        out = {record(0, "klaar", "Bram", false, "b"), record(1, "", "Bram", true, "sb", "b", "Completed")};
      }
      return okFrame(bridge::List<PdfComment>(out.begin(), out.end()));
    };
  }
  // Set this before the panel writes: the reload after the write must already find the state
  // reply.
  bool resolvedA = false;
};

TEST_F(CommentPanelTest, PageLabelsCardsAndChips) {
  twoThreads();
  auto panel = openPanel();
  ASSERT_TRUE(panel->loaded());
  QStringList kinds;
  for (const QVariant& row : panel->rows()) kinds.append(row.toMap().value(QStringLiteral("label")).toString());
  // Cards have no label and give an empty string, so the list shows each page label followed by
  // its one card.
  EXPECT_EQ(kinds, (QStringList{QStringLiteral("PAGINA 1"), QString(), QStringLiteral("PAGINA 2"), QString()}));
  // The counts are of threads: the two state replies are in the listing but are not counted.
  EXPECT_EQ(chipLabels(*panel), (QStringList{QStringLiteral("Alle  2"), QStringLiteral("Open  1"),
                                             QStringLiteral("Opgelost  1")}));
  const QVariantMap b = card(*panel, QStringLiteral("1:0"));
  EXPECT_TRUE(b.value(QStringLiteral("resolved")).toBool());
  EXPECT_TRUE(b.value(QStringLiteral("atMarkup")).toBool());
  // Just the start is compared, because a date can follow the name.
  EXPECT_TRUE(b.value(QStringLiteral("resolvedBy")).toString().startsWith(QStringLiteral("Opgelost door Bram")));
}

TEST_F(CommentPanelTest, SelectingAResolvedCommentShowsAllAgain) {
  twoThreads();
  auto panel = openPanel();
  // The open filter hides the resolved thread "b", which sets up the conflict with the selection
  // below.
  panel->setFilter(CommentFilter::open);
  EXPECT_TRUE(card(*panel, QStringLiteral("1:0")).isEmpty());
  QSignalSpy scrolls(panel.get(), &CommentPanelModel::scrollToCard);
  session().selectComment(QStringLiteral("1:0"));  // a tap on its marker
  // The selection came from outside the panel and its card was hidden. The filter goes back to
  // all, since otherwise there would be no card to scroll to.
  EXPECT_EQ(panel->filter(), CommentFilter::all);
  ASSERT_EQ(scrolls.count(), 1);
  EXPECT_EQ(scrolls[0][0].toString(), QStringLiteral("1:0"));
  EXPECT_FALSE(card(*panel, QStringLiteral("1:0")).isEmpty());
}

TEST_F(CommentPanelTest, ResolvingReloadsAndCountsAgain) {
  twoThreads();
  auto panel = openPanel();
  const int revision = panel->loadedRevision();
  resolvedA = true;
  panel->resolve(QStringLiteral("0:0"), true);
  settle();
  ASSERT_EQ(FakeEngine::count(44), 1);
  // A higher revision shows that the panel read the comments again and did not merely change its
  // own copy.
  EXPECT_GT(panel->loadedRevision(), revision);
  // The total stays at 2 while one thread moves from open to resolved.
  EXPECT_EQ(chipLabels(*panel), (QStringList{QStringLiteral("Alle  2"), QStringLiteral("Open  0"),
                                             QStringLiteral("Opgelost  2")}));
  EXPECT_EQ(card(*panel, QStringLiteral("0:0")).value(QStringLiteral("resolvedBy")).toString(),
            QStringLiteral("Opgelost door Anna"));
  panel->setFilter(CommentFilter::open);
  // There are threads, but none passes the open filter, so the text differs from that of a
  // document without comments.
  EXPECT_EQ(panel->emptyTitle(), QStringLiteral("Alles is opgelost"));
}

TEST_F(CommentPanelTest, NothingResolvedKeepsTheCounts) {
  listing = {record(0, "open", "Anna", true, "a")};
  auto panel = openPanel();
  panel->setFilter(CommentFilter::resolved);
  EXPECT_TRUE(panel->rows().isEmpty());
  EXPECT_EQ(panel->emptyTitle(), QStringLiteral("Niets opgelost"));
  EXPECT_EQ(panel->emptyText(), QStringLiteral("Nog geen enkele opmerking is als opgelost gemarkeerd."));
  // The chips count the whole document and not the filtered rows: the list is empty while "Alle"
  // stays at 1.
  EXPECT_EQ(chipLabels(*panel), (QStringList{QStringLiteral("Alle  1"), QStringLiteral("Open  1"),
                                             QStringLiteral("Opgelost  0")}));
}

TEST_F(CommentPanelTest, ThreeRepliesShowASummary) {
  listing = {record(0, "vraag", "Anna", true, "a"), record(1, "1", "Bram", true, "r1", "a"),
             record(2, "2", "Cees", true, "r2", "a"), record(3, "3", std::nullopt, true, "r3", "a")};
  auto panel = openPanel();
  // The summary names the author of the last reply, here one without a name, written in lower case
  // inside the sentence.
  EXPECT_EQ(card(*panel, QStringLiteral("0:0")).value(QStringLiteral("replySummary")).toString(),
            QStringLiteral("3 reacties · laatste van onbekend"));
  // The listing is shortened first, so the reload that follows the deletion finds two replies.
  listing.pop_back();
  // The deletion goes through the session and not the panel, so this also checks that the panel
  // follows changes made elsewhere.
  EXPECT_TRUE(awaitFinished(session().deleteComment(DocComment::fromCore(0, record(3, "3", std::nullopt, true)))));
  settle();
  EXPECT_EQ(card(*panel, QStringLiteral("0:0")).value(QStringLiteral("replySummary")).toString(), QString())
      << "two replies are always shown";
  EXPECT_EQ(card(*panel, QStringLiteral("0:0")).value(QStringLiteral("replies")).toList().size(), 2);
}

TEST_F(CommentPanelTest, RepliesNeedTextAndKeepItAfterAFailure) {
  listing = {record(0, "vraag", "Bram", true, "a")};
  auto panel = openPanel();
  const QString key = QStringLiteral("0:0");
  QSignalSpy notices(panel.get(), &CommentPanelModel::notice);

  panel->setDraft(key, QStringLiteral("   "));
  EXPECT_FALSE(panel->canSend(key));
  // `send` is called although `canSend` is false: it has to refuse by itself and not rely on a
  // disabled button.
  panel->send(key);
  settle();
  EXPECT_EQ(FakeEngine::count(44), 0) << "spaces send nothing";

  s->engine.handlers[44] = [](const Bytes&) { return std::optional<Bytes>(failFrame("PDF-fout: vol")); };
  panel->setDraft(key, QStringLiteral(" Akkoord "));
  EXPECT_TRUE(panel->canSend(key));
  panel->send(key);
  // Checked before `settle`, while the reply is still on its way; a second send now could write it
  // twice.
  EXPECT_FALSE(panel->canSend(key)) << "one send at a time";
  settle();
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices[0][0].toString(), QStringLiteral("Reageren mislukt: PDF-fout: vol"));
  // The draft is kept exactly as typed, spaces included, so the user can try again.
  EXPECT_EQ(panel->draft(key), QStringLiteral(" Akkoord ")) << "the text stays after a failure";
  EXPECT_TRUE(panel->sendingKeys().isEmpty());

  s->engine.handlers.remove(44);
  panel->send(key);
  settle();
  // One call failed and one succeeded; the refused blank draft sent none.
  EXPECT_EQ(FakeEngine::count(44), 2);
  EXPECT_EQ(panel->draft(key), QString()) << "a written reply empties the field";
  EXPECT_EQ(notices.count(), 1);
}

TEST_F(CommentPanelTest, ARefusedGateDoesNothing) {
  listing = {record(0, "vraag", "Anna", true, "a")};
  auto panel = openPanel();
  grant = false;
  panel->resolve(QStringLiteral("0:0"), true);
  panel->remove(QStringLiteral("0:0"));
  settle();
  EXPECT_EQ(FakeEngine::count(44), 0);
  EXPECT_EQ(FakeEngine::count(17), 0);
  // Both actions asked the gate, one time each, and neither wrote anything after the refusal.
  EXPECT_EQ(gates, 2);
}

TEST_F(CommentPanelTest, EditGoesThroughTheDialogThenTheGate) {
  listing = {record(0, "vraag", "Anna", true, "a")};
  auto panel = openPanel();
  dialogAnswer = [] { return succeeded(std::optional<CommentAction>(CommentSave{QStringLiteral("beter")})); };
  panel->edit(QStringLiteral("0:0"));
  settle();
  ASSERT_EQ(dialogs.size(), 1);
  // The comment is the user's own, so its text may be changed.
  EXPECT_FALSE(dialogs[0].readOnly);
  // For an edit the dialog comes first and the gate after it, so the gate is passed just when
  // there is something to write.
  EXPECT_EQ(FakeEngine::count(53), 1);
  EXPECT_EQ(gates, 1);
}

TEST_F(CommentPanelTest, ACardClickSelectsAndReveals) {
  listing = {record(0, "vraag", "Anna", true, "a")};
  auto panel = openPanel();
  QSignalSpy reveals(panel.get(), &CommentPanelModel::reveal);
  panel->select(QStringLiteral("0:0"));
  // The selection is kept in the session, where the page's comment layer sees it as well; the
  // panel reads the same key back.
  EXPECT_EQ(session().selectedCommentKey(), std::optional<QString>(QStringLiteral("0:0")));
  ASSERT_EQ(reveals.count(), 1);
  EXPECT_EQ(reveals[0][0].toInt(), 0);
  EXPECT_EQ(panel->selectedKey(), QStringLiteral("0:0"));
}

TEST_F(CommentPanelTest, NoThreadsAtAll) {
  auto panel = openPanel();
  // Loaded without threads is a state of its own: the empty text appears because the listing is
  // known to be empty, not because it is still on its way.
  EXPECT_TRUE(panel->loaded());
  EXPECT_FALSE(panel->hasThreads());
  EXPECT_EQ(panel->emptyTitle(), QStringLiteral("Nog geen opmerkingen"));
  EXPECT_EQ(panel->emptyText(),
            QStringLiteral("Klik op een plek in het document om daar een opmerking achter te laten."));
}

}  // namespace
}  // namespace folvane::app::test
