// The page image cache: width rounding, reuse, pump order, eviction that
// spares the pages on screen, invalidation, reorder and dispose while
// renders are in flight, and the pages handed ahead to the thread that
// answers the renders.
#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

#include "core/document/page_renderer.h"
#include "core/document/render_size.h"
#include "document/fake_renderer.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using app::PageRenderer;

// Bytes of one picture 128 pixels wide of a 600 x 800 page (128 x 171).
constexpr qint64 kPicture = 128 * 171 * 4;

// The renderer's source calls back into the fake, so the fake must outlive it. Tests keep the
// renderer in a local variable, which goes before the fixture's member does.
class PageRendererTest : public ::testing::Test {
 protected:
  // The budget is in bytes of pictures, and the concurrency is the number of renders that may run
  // at once. Tests that check an order pass 1, so that each render has to wait for the one before
  // it.
  std::unique_ptr<PageRenderer> make(qint64 budget = PageRenderer::kPagesBudget, int concurrency = 2) {
    return std::make_unique<PageRenderer>(fake.source(), budget, concurrency);
  }
  // Requests `page`, renders it in its colour and lets the result in.
  void cache(PageRenderer& r, int page, double width = 128) {
    r.request(page, width);
    // Finishes the newest call, so the request above must have started a render at once. With
    // every slot taken, or with a picture that already serves the width, this would finish another
    // page's render.
    fake.complete(fake.calls.size() - 1, pageColor(page));
    settle();
  }
  FakeRenderer fake;
};

// Infinity and NaN are included because converting them to int is undefined in C++, so they must
// be caught before the conversion. NaN and negative widths end at the lower bound, positive
// infinity at the upper one.
TEST(RenderSize, WidthsRoundUpToMultiplesOf128Within128And4096) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    int out;
  } cases[] = {{0, 128},    {100, 128}, {128, 128}, {129, 256},        {5000, 4096},
               {4096, 4096}, {-50, 128}, {inf, 4096}, {-inf, 128}, {std::nan(""), 128}};
  for (const auto& c : cases) EXPECT_EQ(app::roundRenderWidth(c.in), c.out) << c.in;
}

// Heights are rounded up: 256 * 800 / 600 = 341.3 gives 342, where rounding to nearest would give
// 341. The strip would need 4096 * 100000 rows without the cap, and the sliver's 128 / 1000000
// would come to no rows at all without the lower bound.
TEST(RenderSize, HeightsFollowTheAspectAndSurviveUnusablePageSizes) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  const struct {
    const char* what;
    int width;
    QSizeF page;
    int height;
  } cases[] = {
      {"portrait", 256, {600, 800}, 342},
      {"landscape", 512, {842, 595}, 362},
      {"zero width renders square", 256, {0, 800}, 256},
      {"zero height renders square", 256, {600, 0}, 256},
      {"negative size renders square", 256, {-600, 800}, 256},
      {"infinite width renders square", 256, {inf, 800}, 256},
      {"infinite height renders square", 256, {600, inf}, 256},
      {"NaN renders square", 256, {nan, nan}, 256},
      {"a very long strip stops at the tallest render", 4096, {1, 100000}, app::kMaxRenderHeight},
      {"a thin sliver is at least one pixel", 128, {1e6, 1}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(app::renderHeight(c.width, c.page), c.height) << c.what;
}

TEST_F(PageRendererTest, RequestsRenderAtTheRoundedWidthAndTheAspectHeight) {
  auto r = make();
  // 300 rounds up to 3 * 128 = 384, and the height is 384 * 800 / 600 = 512.
  r->request(3, 300);
  ASSERT_EQ(fake.calls.size(), 1u);
  EXPECT_EQ(fake.calls[0].page, 3u);
  EXPECT_EQ(fake.calls[0].width, 384u);
  EXPECT_EQ(fake.calls[0].height, 512u);
  // Changed after the renderer was made, so this also shows that the page sizes are asked for
  // again and not kept from the start.
  fake.sizes[4] = QSizeF(0, 0);
  r->request(4, 5000);
  EXPECT_EQ(fake.calls[1].width, 4096u);
  EXPECT_EQ(fake.calls[1].height, 4096u) << "a page without a usable size renders square";
}

// A picture 512 wide serves requests from 256 up to 512. At 128 it is more than twice too wide and
// at 640 too narrow, so both render again.
TEST_F(PageRendererTest, ACurrentPictureServesWidthsUpToTwiceNarrower) {
  const struct {
    double requested;
    bool renders;
  } cases[] = {{256, false}, {384, false}, {512, false}, {128, true}, {640, true}};
  for (const auto& c : cases) {
    // The fake is shared by the cases while each case has a new renderer. Without the clearing,
    // the counts below would include the calls of earlier cases.
    fake.calls.clear();
    auto r = make();
    cache(*r, 0, 512);
    r->request(0, c.requested);
    EXPECT_EQ(fake.calls.size(), c.renders ? 2u : 1u) << c.requested;
  }
}

TEST_F(PageRendererTest, ARequestRepeatedWhileInFlightRendersOnce) {
  auto r = make();
  r->request(0, 128);
  // 100 rounds up to 128, the width already being rendered, so this adds nothing.
  r->request(0, 100);
  fake.complete(0, pageColor(0));
  settle();
  EXPECT_EQ(fake.calls.size(), 1u);
  r->request(0, 600);
  EXPECT_EQ(fake.calls.size(), 2u) << "a wider request still renders";
}

TEST_F(PageRendererTest, PumpRendersPriorityThenVisibleThenLowestAndDropsOffScreenPages) {
  auto r = make(PageRenderer::kPagesBudget, 1);
  // Page 0 needs a cached picture, so that invalidating it later makes a render with priority.
  cache(*r, 0);
  r->request(9, 128);  // occupies the single slot
  r->request(5, 128);
  r->request(2, 128);
  r->request(7, 128);
  r->request(6, 128);
  // Of the waiting pages 5, 2, 7 and 6, only 7 and 6 are on screen, so the other two leave the
  // queue.
  r->setVisible({7, 6, 0});
  r->invalidatePage(0);
  for (std::size_t i = 1; i < 5; ++i) {
    // Stops the test when a render did not start, before complete() is asked for a call that does
    // not exist.
    ASSERT_LT(i, fake.calls.size());
    fake.complete(i, pageColor(static_cast<int>(fake.calls[i].page)));
    settle();
  }
  settle();
  // After the first render of 0 and the page in the slot, the invalidated page 0 comes first. Then
  // 6 goes before 7, by page number and not by order of request.
  EXPECT_EQ(fake.pages(), (std::vector<quint32>{0, 9, 0, 6, 7}));
  EXPECT_FALSE(r->pendingWidth(2).has_value()) << "queued pages off screen are dropped while any is on screen";
  EXPECT_FALSE(r->pendingWidth(5).has_value());
}

TEST_F(PageRendererTest, NoMoreRendersRunThanAllowed) {
  auto r = make(PageRenderer::kPagesBudget, 2);
  for (int page = 0; page < 6; ++page) r->request(page, 128);
  EXPECT_EQ(fake.calls.size(), 2u);
  EXPECT_EQ(r->running(), 2);
  // Finishing one of the two frees one slot, so exactly one of the four waiting pages starts:
  // three calls in all and still two running.
  fake.complete(0, Qt::white);
  settle();
  EXPECT_EQ(fake.calls.size(), 3u);
  EXPECT_EQ(r->running(), 2);
}

// With room for two pictures, caching page 2 forces one of the others out. Touching page 0 changes
// the order from 0, 1 to 1, 0, so page 1 goes instead. With 0 and 2 on screen page 1 goes as well,
// although page 0 is older.
TEST_F(PageRendererTest, EvictionDropsTheLeastRecentlyUsedPageOffScreen) {
  const struct {
    const char* what;
    qint64 budget;
    QSet<int> visible;
    std::vector<int> touchAfterCaching;
    std::vector<int> cachedAfter;  // least recently used first
  } cases[] = {
      {"over budget: the oldest goes", 2 * kPicture, {}, {}, {1, 2}},
      {"a touched page is spared", 2 * kPicture, {}, {0}, {0, 2}},
      {"pages on screen are spared", 2 * kPicture, {0, 2}, {}, {0, 2}},
      {"every page on screen: nothing goes, even over budget", 2 * kPicture, {0, 1, 2}, {}, {0, 1, 2}},
      {"the last entry stays even when larger than the budget", kPicture / 2, {}, {}, {2}},
  };
  for (const auto& c : cases) {
    fake.calls.clear();
    auto r = make(c.budget);
    // Taken before anything is cached, so the holder has to follow both the arrival of the picture
    // and its eviction.
    app::PageImageHolder* first = r->listen(0);
    cache(*r, 0);
    cache(*r, 1);
    // The request is served from the cache and renders nothing. Its effect here is to make the
    // page the most recently used one.
    for (const int page : c.touchAfterCaching) r->request(page, 128);
    // Page 2 must be on screen to render while any page is.
    r->setVisible(c.visible);
    cache(*r, 2);
    EXPECT_EQ(r->cachedPages(), QList<int>(c.cachedAfter.begin(), c.cachedAfter.end())) << c.what;
    EXPECT_EQ(first->hasImage(), r->cachedImage(0).isNull() == false) << c.what << ": the holder follows the cache";
    qint64 bytes = 0;
    for (const int page : r->cachedPages()) bytes += r->cachedImage(page).sizeInBytes();
    // The sum is made anew from the pictures themselves, so a count that drifts on eviction shows
    // up here.
    EXPECT_EQ(r->usedBytes(), bytes) << c.what;
  }
}

// The budget is 5.5 narrow pictures. The wide one, 256 x 342, takes as much as four, which makes 5
// with page 1 and fits. Counting the replaced picture too would make 6 and push page 1 out.
TEST_F(PageRendererTest, APageRenderedAgainCountsOnlyItsNewPictureAgainstTheBudget) {
  // Room for the wide picture (four narrow ones) and one narrow picture,
  // not for the narrow picture it replaces as well.
  auto r = make(11 * kPicture / 2);
  cache(*r, 0);
  cache(*r, 1);
  r->request(0, 256);  // wider: renders again
  fake.complete(fake.calls.size() - 1, Qt::black);
  settle();
  const qint64 wide = r->cachedImage(0).sizeInBytes();
  EXPECT_EQ(r->usedBytes(), wide + kPicture) << "the narrow picture it replaced no longer counts";
  // Page 0 was stored last and so stands at the end, after page 1.
  EXPECT_EQ(r->cachedPages(), (QList<int>{1, 0})) << "within the budget nothing else goes";
}

TEST_F(PageRendererTest, AnInvalidatedPageRendersFirstAndKeepsItsOldPictureMeanwhile) {
  auto r = make(PageRenderer::kPagesBudget, 1);
  cache(*r, 0, 256);
  app::PageImageHolder* holder = r->listen(0);
  const QImage old = holder->image();
  // Takes the only slot, so that pages 1 to 4 have to wait and the invalidated page has a queue to
  // pass.
  r->request(9, 128);
  for (int page = 1; page <= 4; ++page) r->request(page, 128);
  r->invalidatePage(0);
  EXPECT_FALSE(r->isCurrent(0));
  fake.complete(1, Qt::white);  // page 9
  settle();
  ASSERT_EQ(fake.calls.size(), 3u);
  EXPECT_EQ(fake.calls[2].page, 0u);
  EXPECT_EQ(fake.calls[2].width, 256u) << "again at the cached width";
  // Equal cache keys mean the same image data, which is stricter than comparing colours.
  EXPECT_EQ(holder->image().cacheKey(), old.cacheKey()) << "the old picture stays until the new one arrives";
  fake.complete(2, Qt::black);
  settle();
  EXPECT_EQ(colorOf(holder->image()), QColor(Qt::black));
  EXPECT_TRUE(r->isCurrent(0));
}

TEST_F(PageRendererTest, InvalidatingAllRerendersCachedPagesOnScreenOnly) {
  auto r = make();
  cache(*r, 0);
  cache(*r, 1);
  cache(*r, 2);
  r->setVisible({1, 2});
  r->invalidate();
  EXPECT_FALSE(r->isCurrent(0));
  EXPECT_FALSE(r->isCurrent(1));
  // The first three renders fill the cache. The invalidation adds only pages 1 and 2, which are on
  // screen.
  EXPECT_EQ(fake.pages(), (std::vector<quint32>{0, 1, 2, 1, 2}));
  fake.complete(3, Qt::white);
  fake.complete(4, Qt::white);
  settle();
  EXPECT_TRUE(r->isCurrent(1));
  EXPECT_FALSE(r->isCurrent(0)) << "renders again when next requested";
  // Page 0 has to be on screen first, because a request for a page off screen does not render
  // while others are on screen.
  r->setVisible({0, 1, 2});
  r->request(0, 128);
  EXPECT_EQ(fake.calls.size(), 6u) << "a stale picture does not serve";
}

TEST_F(PageRendererTest, VisiblePagesQueueOnlyWhenMissingStaleOrTooNarrow) {
  auto r = make();
  cache(*r, 0, 256);
  cache(*r, 1, 128);
  // 256 is wider than the cached 128, so this is the third call, finished on the next line. From
  // then on both pages have a current picture 256 wide.
  r->request(1, 256);  // desired now wider than cached; render in flight
  fake.complete(2, Qt::white);
  settle();
  const std::size_t before = fake.calls.size();
  r->setVisible({0, 1, 5});
  EXPECT_EQ(fake.calls.size(), before) << "current pictures wide enough, and page 5 never requested";
  r->invalidatePage(0);
  fake.complete(fake.calls.size() - 1, Qt::white);
  settle();
  // Page 3 is asked for while it is off screen, and its coming on screen is what brings the
  // render.
  r->request(3, 128);
  r->setVisible({3});
  EXPECT_EQ(fake.pages().back(), 3u);
}

TEST_F(PageRendererTest, AReorderDuringARenderDiscardsItAndMovesPicturesWithTheirPages) {
  auto r = make(PageRenderer::kPagesBudget, 2);
  std::vector<app::PageImageHolder*> holders;
  for (int page = 0; page < 5; ++page) {
    holders.push_back(r->listen(page));
    cache(*r, page);
  }
  r->request(7, 128);        // in flight, nothing cached
  r->invalidatePage(3);      // in flight again, its old picture cached
  ASSERT_TRUE(r->isInFlight(3));
  ASSERT_TRUE(r->isInFlight(7));
  // Both slots were free, so the two renders started in the order of the calls above: page 7
  // first, then page 3.
  const std::size_t inFlight3 = fake.calls.size() - 1;
  const std::size_t inFlight7 = fake.calls.size() - 2;

  // Old page 3 moves to position 0, old 7 to position 8.
  r->reorder({3, 0, 1, 2, 4, 5, 6, 8, 7, 9});
  EXPECT_EQ(r->pendingWidth(0), 128) << "queued again at the cached width";
  EXPECT_EQ(r->pendingWidth(8), PageRenderer::kReorderWidth) << "nothing cached: 512";
  const int expected[] = {3, 0, 1, 2, 4};
  for (int position = 0; position < 5; ++position) {
    EXPECT_EQ(colorOf(r->cachedImage(position)), pageColor(expected[position])) << position;
    // A holder belongs to a position and not to a page, so the first holder now shows the picture
    // of old page 3.
    EXPECT_EQ(colorOf(holders[position]->image()), pageColor(expected[position])) << "holder " << position;
  }

  // These two renders were started under the old numbering and still take up both slots. Only when
  // they finish can the queued renders for positions 0 and 8 start.
  fake.complete(inFlight3, Qt::black);
  fake.complete(inFlight7, Qt::black);
  settle();
  EXPECT_EQ(r->stats().rendersDiscarded, 2);
  EXPECT_EQ(colorOf(r->cachedImage(0)), pageColor(3)) << "the discarded render is not stored";
  // Five to fill the cache, two that were discarded and two after the reorder.
  EXPECT_EQ(fake.pages().size(), 9u);
  EXPECT_EQ(fake.calls[7].page, 0u);
  EXPECT_EQ(fake.calls[8].page, 8u);
  EXPECT_EQ(fake.calls[8].width, 512u);
}

TEST_F(PageRendererTest, DisposeDuringARenderDropsItsResultAndStartsNothing) {
  auto r = make(PageRenderer::kPagesBudget, 1);
  app::PageImageHolder* holder = r->listen(1);
  // The plain pointer may not be used after dispose(), so a QPointer, which becomes null when its
  // object is deleted, does the watching.
  QPointer<app::PageImageHolder> watched(holder);
  cache(*r, 1);
  r->request(0, 128);
  // Waits behind page 0 in the single slot. It must not start when page 0 finishes after the
  // dispose.
  r->request(2, 128);
  r->dispose();
  EXPECT_TRUE(watched.isNull()) << "holders go with the renderer's pictures";
  fake.complete(1, Qt::white);
  settle();
  EXPECT_EQ(fake.calls.size(), 2u);
  EXPECT_TRUE(r->cachedPages().isEmpty());
  EXPECT_EQ(r->usedBytes(), 0);
  EXPECT_EQ(r->stats().rendersDiscarded, 1);
  // Requests after the dispose are allowed and do nothing.
  r->request(3, 128);
  r->setVisible({3});
  EXPECT_EQ(fake.calls.size(), 2u);
}

TEST_F(PageRendererTest, AFailedRenderIsLoggedAndLeavesTheOldPicture) {
  auto r = make();
  cache(*r, 7);
  const QImage old = r->cachedImage(7);
  // Installed before the failing render, because it records messages only while it exists.
  DebugLog log;
  r->invalidatePage(7);
  // Call 0 filled the cache, so call 1 is the render that the invalidation started.
  fake.fail(1, QStringLiteral("PDF-fout: kapot"));
  settle();
  EXPECT_TRUE(log.lines().contains(QStringLiteral("render pagina 7 mislukt: PDF-fout: kapot"))) << log.lines().join('|').toStdString();
  EXPECT_EQ(r->cachedImage(7).cacheKey(), old.cacheKey());
  // The fake document has ten pages, 0 to 9, so the renderer has to refuse page 12 itself, and
  // logs that as a failure.
  r->request(12, 128);
  settle();
  EXPECT_EQ(fake.calls.size(), 2u) << "a page beyond the document is not sent to the core";
  ASSERT_FALSE(log.lines().isEmpty());
  EXPECT_TRUE(log.lines().last().startsWith(QStringLiteral("render pagina 12 mislukt: "))) << log.lines().last().toStdString();
}

TEST_F(PageRendererTest, AResultOfTheWrongSizeIsAFailureNotAPicture) {
  auto r = make();
  DebugLog log;
  r->request(0, 128);
  // A picture of 128 x 171 needs 87552 bytes and gets 10. Making an image of it would read past
  // the end of the buffer.
  fake.calls[0].promise->addResult(app::PdfRendered{128, 171, bridge::Bytes(10)});
  fake.calls[0].promise->finish();
  settle();
  EXPECT_TRUE(r->cachedPages().isEmpty());
  EXPECT_EQ(r->stats().rendersFailed, 1);
}

TEST_F(PageRendererTest, AFinishedRenderStartsTheNextPageBeforeTheGuiThreadTakesItsPicture) {
  auto r = make(PageRenderer::kPagesBudget, 2);
  for (int page = 0; page < 5; ++page) r->request(page, 128);
  ASSERT_EQ(fake.pages(), (std::vector<quint32>{0, 1}));
  // There is no settle() before the checks below, so what they see was done inside this call,
  // before the event loop ran.
  fake.complete(0, pageColor(0));
  EXPECT_EQ(fake.pages(), (std::vector<quint32>{0, 1, 2})) << "started where the render finished";
  EXPECT_FALSE(r->isCurrent(0)) << "the picture waits for the event loop";
  EXPECT_FALSE(r->pendingWidth(2).has_value());
  // A page handed ahead counts as pending until its render starts, so pendingWidth() and
  // isInFlight() never both claim it here.
  EXPECT_EQ(r->pendingWidth(3), 128) << "handed ahead, not started: still pending";
  EXPECT_TRUE(r->isInFlight(2));
  EXPECT_FALSE(r->isInFlight(3));
  settle();
  EXPECT_TRUE(r->isCurrent(0));
  EXPECT_EQ(r->running(), 2) << "never more than two at once";
  for (std::size_t i = 1; i < 5; ++i) {
    fake.complete(i, pageColor(static_cast<int>(fake.calls[i].page)));
    settle();
  }
  EXPECT_EQ(fake.pages(), (std::vector<quint32>{0, 1, 2, 3, 4}));
  EXPECT_EQ(r->running(), 0);
  EXPECT_EQ(r->stats().rendersStarted, 5);
  EXPECT_EQ(r->stats().rendersStored, 5);
}

// Pages 1 to 4 may already be handed ahead when the change comes, so each change has to take them
// back and rank them anew, or the old order would still run.
TEST_F(PageRendererTest, PagesHandedAheadAreRankedAgainWhenTheQueueOrTheScreenChanges) {
  const struct {
    const char* what;
    std::function<void(PageRenderer&)> change;
    std::vector<quint32> next;  // started after page 9, in this order
  } cases[] = {
      {"pages on screen go first; the others are dropped", [](PageRenderer& r) { r.setVisible({4, 3}); }, {3, 4}},
      {"an invalidated page goes first", [](PageRenderer& r) { r.invalidatePage(0); }, {0, 1, 2, 3, 4}},
      {"a wider request replaces the page handed ahead", [](PageRenderer& r) { r.request(2, 600); }, {1, 2, 3, 4}},
      {"dispose drops them", [](PageRenderer& r) { r.dispose(); }, {}},
  };
  for (const auto& c : cases) {
    fake.calls.clear();
    auto r = make(PageRenderer::kPagesBudget, 1);
    cache(*r, 0);
    r->request(9, 128);
    for (int page = 1; page <= 4; ++page) r->request(page, 128);
    c.change(*r);
    // The size is read again on each turn, because finishing a call may add the next one. The loop
    // ends when a finished render starts nothing more.
    for (std::size_t i = 1; i < fake.calls.size(); ++i) {
      fake.complete(i, Qt::white);
      settle();
    }
    const std::vector<quint32> pages = fake.pages();
    // Skips the first two calls, page 0 for the cache and page 9 in the slot.
    EXPECT_EQ(std::vector<quint32>(pages.begin() + 2, pages.end()), c.next) << c.what;
    // Applies only to the case with the wider request, where page 2 is the fourth call and its 600
    // rounds up to 640.
    if (c.next.size() > 2 && c.next[1] == 2) EXPECT_EQ(fake.calls[3].width, 640u) << c.what;
    EXPECT_EQ(r->running(), 0) << c.what;
  }
}

TEST_F(PageRendererTest, PicturesHandedAheadStayWithinAQuarterOfTheBudget) {
  // Room for two pictures ahead; the others wait for the GUI thread.
  auto r = make(8 * kPicture, 1);
  for (int page = 0; page < 6; ++page) r->request(page, 128);
  EXPECT_TRUE(r->pendingWidth(3).has_value());
  fake.complete(0, Qt::white);
  fake.complete(1, Qt::white);
  fake.complete(2, Qt::white);
  EXPECT_EQ(fake.calls.size(), 3u) << "pages 1 and 2 were handed ahead, page 3 was not";
  // Now the GUI thread takes the three finished pictures, which makes room to go on with page 3.
  settle();
  EXPECT_EQ(fake.calls.size(), 4u);
  EXPECT_EQ(r->stats().rendersStored, 3);
}

// Renders answered on a thread of their own, as the core answers them.
class ThreadedRenders {
 public:
  // A std::thread that is destroyed without a join ends the program. The renderer must be gone or
  // idle by then, because a render started during the loop would add to the vector being walked.
  ~ThreadedRenders() {
    for (std::thread& t : threads_) t.join();
  }
  app::PageRenderer::Source source() {
    return app::PageRenderer::Source{
        [] { return quint32{1}; },
        [] { return QList<QSizeF>(40, QSizeF(600, 800)); },
        [this](quint32, quint32 page, quint32 width, quint32 height) {
          // Shared by this function and the thread, so the promise lives until the thread has
          // finished it.
          auto promise = std::make_shared<QPromise<app::PdfRendered>>();
          promise->start();
          QFuture<app::PdfRendered> future = promise->future();
          // Renders are started both from the GUI thread and from answering threads, so the lock
          // guards the vector and the counter.
          std::lock_guard<std::mutex> lock(mu_);
          if (QThread::currentThread() != qApp->thread()) ++startedElsewhere_;
          threads_.emplace_back([promise, page, width, height] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            promise->addResult(solidPicture(width, height, pageColor(static_cast<int>(page))));
            // Finishing may start the next render on this very thread, which comes back into the
            // function above and takes the lock there. The thread itself holds no lock at this
            // point, so that cannot block on itself.
            promise->finish();
          });
          return future;
        },
    };
  }
  int startedElsewhere() {
    std::lock_guard<std::mutex> lock(mu_);
    return startedElsewhere_;
  }

 private:
  std::mutex mu_;
  std::vector<std::thread> threads_;
  int startedElsewhere_ = 0;
};

TEST(PageRendererThreads, RendersAnsweredOnAnotherThreadGoOnThereAndEveryPictureArrives) {
  // Declared before the renderer, so it is destroyed after it and the threads are joined last.
  ThreadedRenders renders;
  PageRenderer r(renders.source(), PageRenderer::kPageOrderBudget, 2);
  for (int page = 0; page < 30; ++page) r.request(page, 128);
  spinUntil([&] { return r.stats().rendersStored == 30 && r.running() == 0; });
  // The wait above can run out of time without failing by itself, so this is where a missing
  // picture is reported.
  ASSERT_EQ(r.stats().rendersStored, 30);
  // A colour per page shows that no picture ended up under another page's number.
  for (int page = 0; page < 30; ++page)
    EXPECT_EQ(colorOf(r.cachedImage(page)), pageColor(page)) << page;
  EXPECT_EQ(r.running(), 0);
  EXPECT_GT(renders.startedElsewhere(), 0) << "the answering thread started the pages handed ahead";
}

// There is no expectation here: the test passes when late results do no harm to a renderer that no
// longer exists.
TEST(PageRendererThreads, ARendererDestroyedWhileRendersRunElsewhereGetsNothingMore) {
  ThreadedRenders renders;
  {
    PageRenderer r(renders.source(), PageRenderer::kPageOrderBudget, 2);
    // Two renders run and the rest wait when the scope ends right after this loop.
    for (int page = 0; page < 30; ++page) r.request(page, 128);
  }
  // The renders still running finish on their threads and post nothing to
  // the renderer that went.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Runs whatever was still posted to the event loop, so a late delivery would show up inside this
  // test.
  settle();
}

}  // namespace
}  // namespace folvane::test
