// PageRenderer through a scroll over 500 pages and back up a hundred, with a
// render function of fixed latency standing in for the core. Time is
// simulated: each frame advances a clock, and a render answers once its
// latency has passed on that clock, so the figures do not depend on the
// machine. Prints how many renders ran, how many were wasted (discarded, or
// stored but never on screen), the hit rate of the page items' requests and
// the peak bytes against the budget.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPromise>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/document/page_renderer.h"

using folvane::app::PageRenderer;
using folvane::app::PdfRendered;

namespace {

constexpr int kPages = 500;
constexpr double kPageWidthPt = 595, kPageHeightPt = 842;  // A4
constexpr int kFrameMs = 16;

struct Scenario {
  const char* name;
  qint64 budget;
  int concurrency;
  double pageWidth;       // device pixels of one page on screen
  double viewportHeight;  // device pixels
  double scrollPerFrame;  // device pixels
  int latencyMs;
};

struct FakeCore {
  struct Render {
    qint64 due;
    std::shared_ptr<QPromise<PdfRendered>> promise;
    quint32 width, height;
  };
  qint64 now = 0;
  int latencyMs = 0;
  int calls = 0;
  std::vector<Render> inFlight;

  QFuture<PdfRendered> render(quint32 width, quint32 height) {
    ++calls;
    auto promise = std::make_shared<QPromise<PdfRendered>>();
    promise->start();
    inFlight.push_back({now + latencyMs, promise, width, height});
    return promise->future();
  }
  // Answers every render whose time has come.
  void answerDue() {
    std::vector<Render> due;
    auto split = std::stable_partition(inFlight.begin(), inFlight.end(), [&](const Render& r) { return r.due > now; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(inFlight.end()));
    inFlight.erase(split, inFlight.end());
    for (Render& r : due) {
      r.promise->addResult(PdfRendered{r.width, r.height, folvane::bridge::Bytes(std::size_t{r.width} * r.height * 4)});
      r.promise->finish();
    }
  }
};

void settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

void run(const Scenario& s) {
  FakeCore core;
  core.latencyMs = s.latencyMs;
  PageRenderer renderer(
      PageRenderer::Source{
          [] { return quint32{1}; },
          [] { return QList<QSizeF>(kPages, QSizeF(kPageWidthPt, kPageHeightPt)); },
          [&](quint32, quint32, quint32 width, quint32 height) { return core.render(width, height); },
      },
      s.budget, s.concurrency);

  // A stored picture is useful once its page is on screen while it is
  // cached and current.
  std::unordered_map<int, bool> shown;
  qint64 picturesShown = 0;
  QObject::connect(&renderer, &PageRenderer::pageStored, [&](int page) { shown[page] = false; });

  const double pageHeight = s.pageWidth * kPageHeightPt / kPageWidthPt;
  const double bottom = pageHeight * kPages - s.viewportHeight;
  const double turnAt = bottom - 100 * pageHeight;
  double offset = 0;
  bool down = true;
  // The view keeps an item for each page on screen and one beyond each
  // edge; an item asks for its picture when it is created.
  QSet<int> items;

  QElapsedTimer clock;
  clock.start();
  for (bool scrolling = true; scrolling || !core.inFlight.empty(); core.now += kFrameMs) {
    core.answerDue();
    settle();
    const int first = static_cast<int>(offset / pageHeight);
    const int last = std::min(kPages - 1, static_cast<int>((offset + s.viewportHeight) / pageHeight));
    QSet<int> onScreen;
    for (int page = first; page <= last; ++page) onScreen.insert(page);
    renderer.setVisible(onScreen);
    QSet<int> nextItems;
    for (int page = std::max(0, first - 1); page <= std::min(kPages - 1, last + 1); ++page) {
      nextItems.insert(page);
      if (!items.contains(page)) renderer.request(page, s.pageWidth);
    }
    items = nextItems;
    for (const int page : onScreen) {
      const auto it = shown.find(page);
      if (it != shown.end() && !it->second && renderer.isCurrent(page)) {
        it->second = true;
        ++picturesShown;
      }
    }
    if (!scrolling) continue;
    offset = down ? std::min(bottom, offset + s.scrollPerFrame) : offset - s.scrollPerFrame;
    if (offset >= bottom) down = false;
    if (!down && offset <= turnAt) scrolling = false;
  }
  settle();

  const PageRenderer::Stats& st = renderer.stats();
  const qint64 wasted = st.rendersStarted - picturesShown;
  std::printf("%s: %d pages at %.0f px, scroll %.0f px per %d ms frame, %d ms per render, %d at a time\n", s.name,
              kPages, s.pageWidth, s.scrollPerFrame, kFrameMs, s.latencyMs, s.concurrency);
  std::printf("  simulated scroll       %8.1f s (%.2f s to compute)\n", core.now / 1000.0, clock.elapsed() / 1000.0);
  std::printf("  renders                %8d\n", core.calls);
  std::printf("  wasted renders         %8lld (%.1f%%: %lld discarded, %lld failed, %lld never on screen)\n",
              static_cast<long long>(wasted), core.calls ? 100.0 * wasted / core.calls : 0.0,
              static_cast<long long>(st.rendersDiscarded), static_cast<long long>(st.rendersFailed),
              static_cast<long long>(wasted - st.rendersDiscarded - st.rendersFailed));
  std::printf("  hit rate               %8.1f%% (%lld of %lld requests)\n",
              st.requests ? 100.0 * st.cacheHits / st.requests : 0.0, static_cast<long long>(st.cacheHits),
              static_cast<long long>(st.requests));
  std::printf("  evictions              %8lld\n", static_cast<long long>(st.evictions));
  std::printf("  peak bytes             %8.1f MiB of %.0f MiB budget (%.0f%%)\n\n", st.peakBytes / 1048576.0,
              s.budget / 1048576.0, 100.0 * st.peakBytes / s.budget);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  run({"viewer pages", PageRenderer::kPagesBudget, PageRenderer::kPagesConcurrency, 800, 1000, 40, 30});
  run({"viewer pages, flung", PageRenderer::kPagesBudget, PageRenderer::kPagesConcurrency, 800, 1000, 1500, 30});
  run({"thumbnails", PageRenderer::kThumbsBudget, PageRenderer::kThumbsConcurrency, 120, 1000, 20, 8});
  return 0;
}
