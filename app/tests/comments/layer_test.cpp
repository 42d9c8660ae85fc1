// The comment layer of one page over a session of the stand-in core: when it
// asks for the page's comments, which markers it shows, how its notes are
// hit and dragged, and what a tap or a click on the page does.
#include <QSignalSpy>
#include <cmath>

#include "comments/comment_fixture.h"
#include "edit_session/session_fixture.h"
#include "core/async/shared_promise.h"
#include "core/comments/comment_dialog_model.h"
#include "core/comments/comment_layer_model.h"

namespace folvane::app::test {
namespace {

using folvane::test::settle;
using folvane::test::spinUntil;

// Each test fills `listing` before its layer asks, since the fixture's engine answers from it. The
// layer's writes and dialogs are then counted through `FakeEngine::count`, `dialogs` and `gates`.
class CommentLayerTest : public CommentFixture {
 protected:
  // A layer over page 0 drawn at 595 x 842 pixels, its comments loaded.
  std::unique_ptr<CommentLayerModel> loadedLayer(bool commentTool = true) {
    // The two tools are set as opposites, so `loadedLayer(false)` gives a layer under the read
    // tool.
    auto layer = std::make_unique<CommentLayerModel>(nullptr, screens);
    layer->setPageWidth(595);
    layer->setPageHeight(842);
    layer->setReadTool(!commentTool);
    layer->setCommentTool(commentTool);
    // The listing is put in the session's cache before the layer gets the session, so the layer
    // loads without its start delay. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    EXPECT_TRUE(awaitFinished(session().comments(0)));
    layer->setSession(&session());
    layer->setPage(0);
    settle();
    return layer;
  }
  // Keys come in marker order and read as page, colon, index: comment 1 of page 0 is "0:1".
  static QStringList keys(const CommentLayerModel& layer) {
    QStringList out;
    for (const CommentMarkerBox& m : layer.markerBoxes()) out.append(m.comment.key());
    return out;
  }
};

TEST_F(CommentLayerTest, WaitsBeforeAskingAndDropsAStaleListing) {
  listing = {record(0, "eerste", "Anna", true)};
  // An empty optional leaves the request unanswered in `engine.waiting`, so the test decides the
  // order of the answers.
  s->engine.handlers[27] = [](const Bytes&) { return std::optional<Bytes>(); };  // answered below
  // Built by hand, because `loadedLayer` fills the cache first and there would be no delay left to
  // observe.
  CommentLayerModel layer(nullptr, screens);
  layer.setPageWidth(100);
  layer.setPageHeight(100);
  layer.setReadTool(true);
  layer.setSession(&session());
  layer.setPage(0);
  settle();
  EXPECT_TRUE(layer.startPending());
  // `settle` has already run here, so a zero count means the request waits on a timer and not
  // merely on the event loop.
  EXPECT_EQ(FakeEngine::count(27), 0) << "a page that scrolls past asks nothing";
  ASSERT_TRUE(spinUntil([&] { return FakeEngine::count(27) == 1; }, 2000));

  // The cached listing is dropped while the first answer is on its way; the
  // second listing answers first and the first one's late answer is dropped.
  EditSessionProbe::commentCache(session()).clear();
  // With the cache empty, the change of selection leads to a second listing at once: the count is
  // checked with no `settle` in between.
  session().selectComment(QStringLiteral("0:0"));
  ASSERT_EQ(FakeEngine::count(27), 2);
  ASSERT_EQ(s->engine.waiting.size(), 2u);
  // The requests wait in the order they were asked, so entry 0 is the first listing and entry 1
  // the second.
  const auto older = s->engine.waiting[0];
  const auto newer = s->engine.waiting[1];
  ASSERT_TRUE(FakeCore::reply(newer, okFrame(bridge::List<PdfComment>{record(1, "nieuw", "Anna", true)})));
  settle();
  // This answer belongs to the first request but arrives last. If the layer took answers in order
  // of arrival, it would end up showing "oud".
  ASSERT_TRUE(FakeCore::reply(older, okFrame(bridge::List<PdfComment>{record(0, "oud", "Anna", true)})));
  settle();
  ASSERT_EQ(layer.comments().size(), 1);
  EXPECT_EQ(layer.comments().first().text, QStringLiteral("nieuw"));
}

TEST_F(CommentLayerTest, CachedPagesLoadAtOnce) {
  listing = {record(0, "eerste", "Anna", true)};
  auto layer = loadedLayer(false);
  EXPECT_FALSE(layer->startPending());
  EXPECT_EQ(keys(*layer), QStringList{QStringLiteral("0:0")});
  // The one listing is the one `loadedLayer` awaited itself; the layer took its comments from the
  // cache and sent none.
  EXPECT_EQ(listings, 1);
}

TEST_F(CommentLayerTest, WhichCommentsHaveMarkers) {
  // The arguments of `record` are index, text, author, whether it is a note (false gives markup),
  // its own name and the name it answers. "w1" answers "weg", which is not on the page, so it is
  // an orphan.
  listing = {record(0, "notitie", "Anna", true, "n1"),
             record(1, "markering", "Bram", false, "m1"),
             record(2, "reactie", "Bram", true, "r1", "n1"),
             record(3, "wees", "Bram", true, "w1", "weg")};
  auto layer = loadedLayer(false);
  EXPECT_EQ(keys(*layer), QStringList{QStringLiteral("0:0")}) << "the read tool shows notes only";
  // The read tool is still on here; switching on the comment tool is enough to add the markup
  // markers.
  layer->setCommentTool(true);
  EXPECT_EQ(keys(*layer), (QStringList{QStringLiteral("0:0"), QStringLiteral("0:1")}))
      << "the comment tool shows markup too; replies and orphans have no marker";
  const CommentMarkerBox& markup = layer->markerBoxes()[1];
  // A marker's `size` is separate from its `box`: the size is 20 while the box is 59.5 pixels
  // wide, a tenth of the 595 pixel page.
  EXPECT_DOUBLE_EQ(markup.size, 20);
  EXPECT_NEAR(markup.box.width(), 59.5, 1e-3) << "markup is outlined at its own size";
  // Only "r1" counts for "n1"; the orphan "w1" is added to no other comment's replies.
  EXPECT_EQ(layer->markerBoxes()[0].replies, 1);
  layer->setCommentTool(false);
  layer->setReadTool(false);
  EXPECT_FALSE(layer->interactive()) << "other tools see inert markers";
}

// The rect holds fractions of the page: 0.1 of 100 pixels is a note of 10 pixels, running from 50
// to 60. The box is widened to 24 around the same centre, 55, so it runs from 43 to 67. Growing it
// from the corner instead would shift the centre to 62.
TEST_F(CommentLayerTest, ASmallNoteIsHitInTwentyFourPixels) {
  PdfComment small = record(0, "klein", "Anna", true);
  small.rect = {0.5f, 0.5f, 0.1f, 0.1f};
  listing = {small};
  CommentLayerModel layer(nullptr, screens);
  layer.setPageWidth(100);
  layer.setPageHeight(100);
  layer.setReadTool(true);
  EXPECT_TRUE(awaitFinished(session().comments(0)));
  layer.setSession(&session());
  layer.setPage(0);
  settle();
  ASSERT_EQ(layer.markerBoxes().size(), 1);
  const QRectF box = layer.markerBoxes()[0].box;
  EXPECT_NEAR(box.width(), 24, 1e-3);
  EXPECT_NEAR(box.height(), 24, 1e-3);
  EXPECT_NEAR(box.center().x(), 55, 1e-3);
  EXPECT_NEAR(box.center().y(), 55, 1e-3);
  // The size is not taken from the widened box: it is 30 while the box stays 24.
  EXPECT_NEAR(layer.markerBoxes()[0].size, 30, 1e-3);
}

TEST_F(CommentLayerTest, OwnNotesDragAndSnapBack) {
  // Ownership goes by the author's name with outer spaces and case ignored, so " anna " is the
  // user's own note.
  listing = {record(0, "van mij", " anna ", true), record(1, "van Bram", "Bram", true)};
  auto layer = loadedLayer(true);
  ASSERT_EQ(layer->markerBoxes().size(), 2);
  EXPECT_TRUE(layer->markerBoxes()[0].mayDrag);
  EXPECT_FALSE(layer->markerBoxes()[1].mayDrag) << "another's note does not drag";

  // The limit lies between 2 and 3 pixels. Below it `drop` returns false and sends no move, so a
  // slightly unsteady tap does not shift a note.
  EXPECT_FALSE(layer->drop(QStringLiteral("0:0"), 2, 0)) << "2 pixels snap back";
  settle();
  EXPECT_EQ(FakeEngine::count(30), 0);
  EXPECT_TRUE(layer->drop(QStringLiteral("0:0"), 3, 0));
  settle();
  ASSERT_EQ(FakeEngine::count(30), 1);
  const CornerCall moved = moveCorner(FakeEngine::lastMessage(30));
  // The pixel offset becomes a fraction of the page width: 3 / 595 is about 0.00504, so the corner
  // moves from 0.5 to 0.50504. The tolerance of 1e-5 is far smaller than that step.
  EXPECT_NEAR(moved.x, 0.5 + 3.0 / 595, 1e-5);
  EXPECT_NEAR(moved.y, 0.5, 1e-5);
  EXPECT_EQ(session().selectedCommentKey(), std::optional<QString>(QStringLiteral("0:0")));
  // The first listing came from `loadedLayer`. A lower bound is enough, as the test needs a reload
  // and not an exact number of them.
  EXPECT_GE(listings, 2) << "the page reloads after the move";
}

TEST_F(CommentLayerTest, AFailedMoveShowsANoticeAndPutsTheMarkerBack) {
  listing = {record(0, "van mij", "Anna", true)};
  s->engine.handlers[30] = [](const Bytes&) { return std::optional<Bytes>(failFrame("PDF-fout: kapot")); };
  auto layer = loadedLayer(true);
  QSignalSpy notices(layer.get(), &CommentLayerModel::notice);
  QSignalSpy resets(layer.get(), &CommentLayerModel::dragsReset);
  // `drop` returns true because the move was sent; the failure comes later, through the signals.
  EXPECT_TRUE(layer->drop(QStringLiteral("0:0"), 10, 10));
  settle();
  ASSERT_EQ(notices.count(), 1);
  EXPECT_EQ(notices[0][0].toString(), QStringLiteral("Opmerking wijzigen mislukt: PDF-fout: kapot"));
  // The view has already drawn the marker at its dragged place, so it needs this signal to put it
  // back.
  EXPECT_EQ(resets.count(), 1);
  // A layer that stayed busy after a failure would ignore later taps.
  EXPECT_FALSE(layer->busy());
}

TEST_F(CommentLayerTest, AnothersNoteOpensInTheDialogOrThePanel) {
  listing = {record(0, "van Bram", "Bram", true)};
  auto layer = loadedLayer(false);
  QSignalSpy threads(layer.get(), &CommentLayerModel::showThread);

  // `setThreadsInPanel` has not been called yet, and without it the layer opens the dialog.
  layer->open(QStringLiteral("0:0"));  // a narrow window: the dialog
  settle();
  ASSERT_EQ(dialogs.size(), 1);
  ASSERT_TRUE(dialogs[0].comment.has_value());
  EXPECT_EQ(dialogs[0].comment->key(), QStringLiteral("0:0"));
  // The dialog model is rebuilt from the recorded arguments, which checks what the real dialog
  // would allow without showing one.
  EXPECT_FALSE(CommentDialogModel(dialogs[0].comment, dialogs[0].readOnly, std::nullopt).editable())
      << "another's text is read-only";
  EXPECT_EQ(threads.count(), 0);
  EXPECT_EQ(session().selectedCommentKey(), std::optional<QString>(QStringLiteral("0:0")));

  // The selection is cleared so that the last check proves the second `open` selects the comment
  // again.
  session().selectComment(std::nullopt);
  layer->setThreadsInPanel(true);  // a wide window: the side panel
  layer->open(QStringLiteral("0:0"));
  settle();
  EXPECT_EQ(dialogs.size(), 1);
  ASSERT_EQ(threads.count(), 1);
  EXPECT_EQ(threads[0][0].toString(), QStringLiteral("0:0"));
  EXPECT_EQ(session().selectedCommentKey(), std::optional<QString>(QStringLiteral("0:0")));
}

TEST_F(CommentLayerTest, OpeningOwnCommentSavesOrDeletesBehindTheGate) {
  listing = {record(0, "eerst", "Anna", true)};
  auto layer = loadedLayer(false);
  struct Case {
    std::optional<CommentAction> action;
    bool grant;
    int textCalls;
    int deleteCalls;
  };
  // The counts are running totals over one layer and session. The refused save leaves the text
  // count at 1, the delete raises its own count to 1, and closing the dialog without an action
  // changes neither.
  const QList<Case> cases = {{CommentSave{QStringLiteral("daarna")}, true, 1, 0},
                             {CommentSave{QStringLiteral("weer")}, false, 1, 0},
                             {CommentDelete{}, true, 1, 1},
                             {std::nullopt, true, 1, 1}};
  for (const Case& c : cases) {
    grant = c.grant;
    // The case is captured by value because `dialogAnswer` still holds the lambda after the loop
    // variable is gone.
    dialogAnswer = [c] { return succeeded(c.action); };
    layer->open(QStringLiteral("0:0"));
    settle();
    EXPECT_EQ(FakeEngine::count(53), c.textCalls);
    EXPECT_EQ(FakeEngine::count(17), c.deleteCalls);
  }
}

TEST_F(CommentLayerTest, AClickWritesANoteCentredOnIt) {
  listing = {};
  PdfComment added = record(4, "Hallo", "Anna", true);
  // The core's answer gives the new note index 4, and that index, not a guessed one, makes the key
  // "0:4" selected below.
  s->engine.handlers[7] = [added](const Bytes&) { return std::optional<Bytes>(okFrame(added)); };
  auto layer = loadedLayer(true);
  dialogAnswer = [] { return succeeded(std::optional<CommentAction>(CommentSave{QStringLiteral("Hallo")})); };

  layer->create(0, 0);  // the page's very top-left corner
  settle();
  EXPECT_EQ(gates, 1);
  ASSERT_EQ(dialogs.size(), 1);
  // A dialog without a comment is the one for a new note.
  EXPECT_FALSE(dialogs[0].comment.has_value());
  ASSERT_EQ(FakeEngine::count(7), 1);
  const CornerCall corner = addCorner(FakeEngine::lastMessage(7));
  // One pixel is one point here, so half of the 20-point note is 10 pixels and the corner lies at
  // -10 / 595, about -0.0168. It is not clamped to the page, which would move the note away from
  // the click.
  EXPECT_NEAR(corner.x, -10.0 / 595, 1e-5) << "the 20-point note is centred on the click";
  EXPECT_NEAR(corner.y, -10.0 / 842, 1e-5);
  EXPECT_EQ(session().selectedCommentKey(), std::optional<QString>(QStringLiteral("0:4")));

  // For a new note the gate comes before the dialog: after a refusal the dialog count stays at 1.
  grant = false;  // a refused gate asks nothing more
  layer->create(100, 100);
  settle();
  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_EQ(FakeEngine::count(7), 1);
}

TEST_F(CommentLayerTest, TwoQuickTapsStartOneAction) {
  listing = {record(0, "van Bram", "Bram", true)};
  auto layer = loadedLayer(false);
  SharedPromise<std::optional<CommentAction>> open;
  // The copied promise shares its state with `open`, so the dialog stays unanswered until the test
  // resolves it.
  dialogAnswer = [open] { return open.future(); };
  layer->open(QStringLiteral("0:0"));
  // While the first action waits for its dialog, a second `open` and a `create` are both ignored
  // and not queued: still one dialog after `settle`.
  layer->open(QStringLiteral("0:0"));
  layer->create(10, 10);
  settle();
  EXPECT_EQ(dialogs.size(), 1);
  EXPECT_TRUE(layer->busy());
  // Closing the dialog without an action must release the layer too, or the next `open` would do
  // nothing.
  open.resolve(std::nullopt);
  settle();
  EXPECT_FALSE(layer->busy());
  layer->open(QStringLiteral("0:0"));
  settle();
  EXPECT_EQ(dialogs.size(), 2);
}

TEST_F(CommentLayerTest, TooltipLines) {
  std::string longText(300, 'x');
  // Two comments answer "a", but the tooltip says one reply: the Completed one is a state and
  // gives the "Opgelost" line instead. The text is trimmed to "kort".
  listing = {record(0, "  kort  ", "Anna", true, "a"), record(1, "", "Anna", true, "b"),
             record(2, longText.c_str(), std::nullopt, true, "c"), record(3, "ja", "Bram", true, "r1", "a"),
             record(4, "", "Bram", true, "s1", "a", "Completed")};
  auto layer = loadedLayer(false);
  ASSERT_EQ(layer->markerBoxes().size(), 3);
  EXPECT_EQ(layer->tooltipText(QStringLiteral("0:0")), QStringLiteral("✓ Opgelost\n1 reactie\nkort"));
  EXPECT_EQ(layer->tooltipText(QStringLiteral("0:1")), QStringLiteral("(lege opmerking)"));
  // Of the 300 characters 280 are kept and an ellipsis is added, so the result is 281 long.
  EXPECT_EQ(layer->tooltipText(QStringLiteral("0:2")), QString(280, u'x') + QStringLiteral("…"));
  EXPECT_EQ(layer->tooltipTitle(QStringLiteral("0:2")), QStringLiteral("Onbekend"));
}

}  // namespace
}  // namespace folvane::app::test
