// The document search with page searches answered on a thread of their own,
// as the core answers them: the next page is asked on that thread, one page
// at a time, and a restart, clear or destruction while a page is out never
// lets an old run's hits reach the search.
#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "document_search/fake_search.h"

namespace folvane::app::test {
namespace {

using folvane::test::spinUntil;

// Pages answered in order by one worker thread after a short wait; a hit on
// a page carries the query it was asked for as its match.
class ThreadedPages {
 public:
  explicit ThreadedPages(std::set<int> hitPages, std::chrono::microseconds wait = std::chrono::microseconds(50))
      : hitPages_(std::move(hitPages)), wait_(wait), worker_([this] { work(); }) {}
  ~ThreadedPages() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    ready_.notify_all();
    worker_.join();
  }

  DocumentSearch::SearchPage searchPage() {
    return [this](int page, const QString& query, bool) {
      const int out = ++inFlight_;
      int seen = maxInFlight_.load();
      while (out > seen && !maxInFlight_.compare_exchange_weak(seen, out)) {
      }
      auto promise = std::make_shared<QPromise<QList<SearchMatch>>>();
      promise->start();
      {
        std::lock_guard<std::mutex> lock(mu_);
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++askedOffGui_;
        asked_.push_back(page);
        queue_.push_back({page, query, promise});
      }
      ready_.notify_all();
      return promise->future();
    };
  }

  int maxInFlight() const { return maxInFlight_.load(); }
  bool idle() const { return inFlight_.load() == 0; }
  int askedOffGui() const {
    std::lock_guard<std::mutex> lock(mu_);
    return askedOffGui_;
  }
  std::vector<int> asked() const {
    std::lock_guard<std::mutex> lock(mu_);
    return asked_;
  }

 private:
  struct Request {
    int page;
    QString query;
    std::shared_ptr<QPromise<QList<SearchMatch>>> promise;
  };

  void work() {
    for (;;) {
      Request r;
      {
        std::unique_lock<std::mutex> lock(mu_);
        ready_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) return;
        r = std::move(queue_.front());
        queue_.pop_front();
      }
      std::this_thread::sleep_for(wait_);
      QList<SearchMatch> hits;
      if (hitPages_.count(r.page)) {
        SearchMatch hit = hitOn(r.page);
        hit.match = r.query;
        hits.append(hit);
      }
      --inFlight_;
      r.promise->addResult(hits);
      r.promise->finish();  // the next page is asked here, on this thread
    }
  }

  const std::set<int> hitPages_;
  const std::chrono::microseconds wait_;
  mutable std::mutex mu_;
  std::condition_variable ready_;
  std::deque<Request> queue_;
  bool stop_ = false;
  std::atomic<int> inFlight_{0};
  std::atomic<int> maxInFlight_{0};
  int askedOffGui_ = 0;
  std::vector<int> asked_;
  std::thread worker_;
};

TEST(DocumentSearchOnAWorker, PagesAreAskedOnTheAnsweringThreadInOrderOneAtATime) {
  ThreadedPages pages({20, 150});
  DocumentSearch search(200, pages.searchPage(), std::make_unique<FakeTimer>());
  search.setCurrentPage([] { return 100; });
  QList<int> revealed;
  search.setOnReveal([&](const SearchMatch& m) { revealed.append(m.page); });
  int told = 0;
  QObject::connect(&search, &DocumentSearch::changed, [&] { ++told; });
  search.setQuery(QStringLiteral("Jansen"), true);
  told = 0;
  ASSERT_TRUE(spinUntil([&] { return !search.searching(); }));

  std::vector<int> inOrder(200);
  for (int i = 0; i < 200; ++i) inOrder[static_cast<size_t>(i)] = i;
  EXPECT_EQ(pages.asked(), inOrder);
  EXPECT_EQ(pages.maxInFlight(), 1);
  EXPECT_EQ(pages.askedOffGui(), 199) << "only the first page is asked on the GUI thread";
  ASSERT_EQ(search.count(), 2);
  EXPECT_EQ(search.matches()[search.current()].page, 150);
  EXPECT_EQ(revealed, QList<int>{150});
  EXPECT_EQ(told, 3) << "two pages with hits and the end";
  EXPECT_EQ(search.status(), QStringLiteral("2 van 2"));
}

TEST(DocumentSearchOnAWorker, AStoppedRunNeverShowsItsHits) {
  struct Case {
    const char* name;
    std::function<void(DocumentSearch&, int round, bool last)> stop;
    bool searchesAgain;
  };
  const Case cases[] = {
      {"restarted",
       [](DocumentSearch& d, int round, bool) { d.setQuery(QStringLiteral("woord%1").arg(round), true); }, true},
      {"refreshed", [](DocumentSearch& d, int, bool) { d.refresh(); }, true},
      {"cleared",
       [](DocumentSearch& d, int round, bool last) {
         d.clear();
         if (!last) d.setQuery(QStringLiteral("woord%1").arg(round), true);
       },
       false},
  };
  for (const Case& c : cases) {
    std::set<int> every;
    for (int p = 0; p < 300; ++p) every.insert(p);
    ThreadedPages pages(every);
    DocumentSearch search(300, pages.searchPage(), std::make_unique<FakeTimer>());
    // At every change the search tells, all its hits are of its own query.
    int foreign = 0;
    QObject::connect(&search, &DocumentSearch::changed, [&] {
      for (const SearchMatch& m : search.matches()) foreign += m.match != search.query();
    });
    search.setQuery(QStringLiteral("woord"), true);
    for (int round = 1; round <= 5; ++round) {
      // Stop it part way, while a page is out on the worker.
      ASSERT_TRUE(spinUntil([&] { return search.count() >= 20; })) << c.name;
      c.stop(search, round, round == 5);
    }
    if (c.searchesAgain) {
      ASSERT_TRUE(spinUntil([&] { return !search.searching(); }, 20000)) << c.name;
      EXPECT_EQ(search.count(), 300) << c.name;
    } else {
      ASSERT_TRUE(spinUntil([&] { return pages.idle(); })) << c.name;
      folvane::test::settle();
      EXPECT_EQ(search.count(), 0) << c.name;
      EXPECT_FALSE(search.searching()) << c.name;
    }
    EXPECT_EQ(foreign, 0) << c.name;
    for (const SearchMatch& m : search.matches()) EXPECT_EQ(m.match, search.query()) << c.name;
    EXPECT_EQ(pages.maxInFlight(), 1) << c.name;
  }
}

TEST(DocumentSearchOnAWorker, DestroyedOrDisposedWhileAPageIsOut) {
  for (const bool destroy : {true, false}) {
    ThreadedPages pages({0, 1, 2, 3}, std::chrono::milliseconds(20));
    auto search = std::make_unique<DocumentSearch>(1000, pages.searchPage(), std::make_unique<FakeTimer>());
    int told = 0;
    QObject::connect(search.get(), &DocumentSearch::changed, [&] { ++told; });
    search->setQuery(QStringLiteral("x"), true);
    ASSERT_TRUE(spinUntil([&] { return search->count() >= 1; }));
    if (destroy) {
      search.reset();
    } else {
      search->dispose();
    }
    const int toldAtStop = told;
    // The page out at the stop is answered on the worker; nothing is asked
    // after it, and nothing reaches the search.
    ASSERT_TRUE(spinUntil([&] { return pages.idle(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    folvane::test::settle();
    const size_t asked = pages.asked().size();
    EXPECT_LE(asked, 6u) << (destroy ? "destroyed" : "disposed");
    EXPECT_EQ(told, toldAtStop);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(pages.asked().size(), asked);
  }
}

}  // namespace
}  // namespace folvane::app::test
