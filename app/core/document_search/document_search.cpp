/*
 * Turns a query into a growing list of matches with one current hit. A change of query goes
 * through restart, which empties the list, and then, at once or after the timer, through run to
 * searchNext. That packs a copy of what the pages need into a Sweep, which walks from page 0 on
 * the answering threads and posts hits to pageAnswered and its end to sweepStopped. Matches, the
 * current index and the queued run are touched on the GUI thread alone; the threads share just the
 * Link, whose generation tells a sweep that it is out of date.
 */
#include "core/document_search/document_search.h"

#include <QDebug>
#include <QPromise>
#include <algorithm>
#include <set>

#include "bridge/api/search.h"
#include "core/async/failure_text.h"
#include "core/async/when_finished.h"
#include "core/document_search/search_texts.h"

namespace folvane::app {

DocumentSearch::DocumentSearch(int pageCount, SearchPage searchPage, std::unique_ptr<SearchTimer> timer,
                               QObject* parent)
    : QObject(parent),
      pageCount_(std::max(0, pageCount)),
      searchPage_(std::move(searchPage)),
      timer_(timer ? std::move(timer) : std::make_unique<QtSearchTimer>()),
      link_(std::make_shared<Link>()),
      currentPage_([this] { return viewerPage_; }) {
  link_->owner = this;
}

DocumentSearch::DocumentSearch(QObject* parent) : DocumentSearch(0, nullptr, nullptr, parent) {}

// Clearing comes first: it raises the generation, so a sweep still running on the previous
// session's page search goes stale before the new one is set. The new search stays empty until a
// query is set.
void DocumentSearch::setSession(EditSession* session) {
  if (session == session_) return;
  clear();
  session_ = session;
  PdfDocument* doc = session ? session->doc() : nullptr;
  pageCount_ = doc ? doc->pageCount() : 0;
  searchPage_ = nullptr;
  if (doc) {
    const quint32 handle = doc->handle();
    searchPage_ = [handle](int page, const QString& query, bool wholeWord) {
      return searchCorePage(handle, page, query, wholeWord);
    };
  }
  emit sessionChanged();
}

DocumentSearch::~DocumentSearch() { dispose(); }

std::unique_ptr<DocumentSearch> DocumentSearch::forDocument(quint32 handle, int pageCount, QObject* parent) {
  return std::make_unique<DocumentSearch>(
      pageCount,
      [handle](int page, const QString& query, bool wholeWord) {
        return searchCorePage(handle, page, query, wholeWord);
      },
      nullptr, parent);
}

QFuture<QList<SearchMatch>> DocumentSearch::searchCorePage(quint32 handle, int page, const QString& query,
                                                           bool wholeWord) {
  // The conversion runs on the thread that delivers the answer, so a sweep moves on without
  // waiting for an event loop.
  return api::pdfSearchPageAnsweredOnCoreThread(handle, static_cast<quint32>(page), query, wholeWord)
      .then(QtFuture::Launch::Sync, [page](const QList<PdfSearchHit>& hits) {
        QList<SearchMatch> found;
        for (const PdfSearchHit& hit : hits) {
          if (hit.rects.empty()) continue;
          SearchMatch m;
          m.page = page;
          for (const auto& r : hit.rects) m.rects.append(QRectF(r.x, r.y, r.w, r.h));
          m.before = QString::fromStdString(hit.before);
          m.match = QString::fromStdString(hit.match);
          m.after = QString::fromStdString(hit.after);
          found.append(m);
        }
        return found;
      });
}

// False while pages are still being searched, so an empty list is not reported as a final result
// too early.
bool DocumentSearch::noResults() const {
  return !searching_ && !query_.trimmed().isEmpty() && matches_.isEmpty();
}

QString DocumentSearch::status() const { return search_texts::status(query_, current_, count(), searching_); }

QString DocumentSearch::summary() const {
  return matches_.isEmpty() ? QString() : search_texts::summary(count(), pagesWithHits(), searching_);
}

// Hits on pages 2, 2 and 5 count as 2 pages.
int DocumentSearch::pagesWithHits() const {
  std::set<int> pages;
  for (const SearchMatch& m : matches_) pages.insert(m.page);
  return static_cast<int>(pages.size());
}

QList<std::pair<int, SearchMatch>> DocumentSearch::onPage(int page) const {
  QList<std::pair<int, SearchMatch>> found;
  for (int i = 0; i < matches_.size(); ++i) {
    // The index into the whole list goes along, so that highlightsOn can tell the current hit from
    // the others.
    if (matches_[i].page == page) found.append({i, matches_[i]});
  }
  return found;
}

void DocumentSearch::setViewerPage(int page) {
  if (page == viewerPage_) return;
  viewerPage_ = page;
  emit viewerPageChanged();
}

void DocumentSearch::setQuery(const QString& query, bool immediate) {
  if (disposed_ || query == query_) return;
  query_ = query;
  restart(immediate);
}

void DocumentSearch::setWholeWord(bool value) {
  if (disposed_ || value == wholeWord_) return;
  wholeWord_ = value;
  restart(true);
}

// Searches the same query again and hands the current index on, so that the selection can be
// restored without moving the view.
void DocumentSearch::refresh() {
  if (disposed_ || query_.trimmed().isEmpty()) return;
  restart(true, true);
}

void DocumentSearch::select(int index) {
  if (disposed_ || index < 0 || index >= matches_.size()) return;
  current_ = index;
  notify();
  reveal(index);
}

// inFlight_ is left alone: a page search still out reports through sweepStopped, and until then a
// new run has to queue.
void DocumentSearch::clear() {
  if (disposed_) return;
  timer_->cancel();
  nextGeneration();
  queued_.reset();
  query_.clear();
  matches_.clear();
  current_ = -1;
  searching_ = false;
  notify();
}

void DocumentSearch::dispose() {
  if (disposed_) return;
  timer_->cancel();
  nextGeneration();
  {
    // From here no page answer posts to this search.
    std::lock_guard<std::mutex> lock(link_->mu);
    // Sweep::post holds the same mutex while it queues a step, so it sees either a living owner or
    // null. Steps queued earlier meet the raised generation and change no matches.
    link_->owner = nullptr;
  }
  queued_.reset();
  disposed_ = true;
  onReveal_ = nullptr;
}

void DocumentSearch::restart(bool immediate, bool keepCurrent) {
  timer_->cancel();
  const quint64 g = nextGeneration();
  // Read before current_ is reset below; -1 stands for no hit to restore.
  const int keep = keepCurrent ? current_ : -1;
  matches_.clear();
  current_ = -1;
  searching_ = !query_.trimmed().isEmpty();
  notify();
  if (!searching_) return;
  if (immediate) {
    run(g, keep);
  } else {
    timer_->start(kDebounceMs, [this, g, keep] { run(g, keep); });
  }
}

quint64 DocumentSearch::nextGeneration() {
  ++generation_;
  // The GUI thread compares with generation_; the answering threads read this atomic copy.
  link_->generation.store(generation_);
  return generation_;
}

void DocumentSearch::run(quint64 generation, int keep) {
  // The timer may deliver a run that a later restart has replaced.
  if (generation != generation_) return;
  Run r;
  r.generation = generation;
  r.keep = keep;
  // A refresh without a current hit also counts as fresh, so it picks and reveals a hit as a new
  // query does.
  r.fresh = keep < 0;
  // With 10 pages, a viewer page of 12 becomes 9. Zero pages are handled apart because clamp needs
  // an upper bound that is not below the lower one.
  r.start = pageCount_ == 0 ? 0 : std::clamp(currentPage_ ? currentPage_() : 0, 0, pageCount_ - 1);
  // The page search of an earlier run is still out: this run starts when it
  // has answered, so the core sees one page search at a time.
  if (inFlight_) {
    // There is one slot: a later run replaces the one waiting here.
    queued_ = r;
    return;
  }
  searchNext(r);
}

void DocumentSearch::startQueued() {
  if (!queued_) return;
  const Run r = *queued_;
  queued_.reset();
  // A restart still waiting for its timer leaves an older run in the slot; that run is dropped
  // here and the timer starts the newer one.
  if (r.generation == generation_) searchNext(r);
}

// One run's page searches, shared by the threads that answer them.
struct DocumentSearch::Sweep {
  std::shared_ptr<Link> link;
  SearchPage searchPage;
  QString query;
  bool wholeWord = false;
  int pageCount = 0;
  Run run;

  bool stale() const { return link->generation.load() != run.generation; }

  // Runs `step` on the GUI thread with the search, unless it went meanwhile.
  void post(std::function<void(DocumentSearch&)> step) const {
    std::lock_guard<std::mutex> lock(link->mu);
    DocumentSearch* owner = link->owner;
    if (!owner) return;
    // Queued rather than called directly, so the step never runs under the lock, and Qt discards
    // it if the owner is destroyed first.
    QMetaObject::invokeMethod(
        owner, [owner, step = std::move(step)] { step(*owner); }, Qt::QueuedConnection);
  }
  void stopped(bool completed) const {
    post([r = run, completed](DocumentSearch& search) { search.sweepStopped(r, completed); });
  }

  // An exception thrown by the page search becomes a failed future, so that take handles both
  // kinds of failure alike.
  QFuture<QList<SearchMatch>> ask(int page) const {
    try {
      return searchPage(page, query, wholeWord);
    } catch (...) {
      QPromise<QList<SearchMatch>> failed;
      failed.start();
      failed.setException(std::current_exception());
      failed.finish();
      return failed.future();
    }
  }

  // Takes the answer of `page`: hits go to the GUI thread (before the next
  // page is asked, so they arrive in page order). Whether to go on.
  bool take(int page, QFuture<QList<SearchMatch>> done) const {
    QList<SearchMatch> hits;
    // Checked before result(), which would throw the failure again. A failed page is logged and
    // counts as a page without hits; the sweep goes on.
    if (const std::exception_ptr failure = failureOf(done)) {
      qDebug().noquote() << search_texts::pageFailure(page, failureText(failure));
    } else if (done.resultCount() > 0) {
      hits = done.result();
    }
    // Checked again because the search may have been restarted while this page was out.
    if (stale()) {
      stopped(false);
      return false;
    }
    hits.removeIf([](const SearchMatch& hit) { return hit.rects.isEmpty(); });
    if (!hits.isEmpty()) {
      Run r = run;
      // pageAnswered needs the page to decide whether the sweep has reached the viewer's page yet.
      r.page = page;
      post([r, hits = std::move(hits)](DocumentSearch& search) { search.pageAnswered(r, hits); });
    }
    return true;
  }
};

void DocumentSearch::searchNext(Run r) {
  // The sweep gets copies, so the answering threads never read these fields while the GUI thread
  // changes them.
  auto sweep = std::make_shared<Sweep>();
  sweep->link = link_;
  sweep->searchPage = searchPage_;
  sweep->query = query_;
  sweep->wholeWord = wholeWord_;
  sweep->pageCount = pageCount_;
  sweep->run = r;
  // Stays set until sweepStopped runs, which is what keeps a second sweep from starting.
  inFlight_ = true;
  sweepFrom(sweep, r.page);
}

// Asks page after page on the thread that answered the last one; a page
// answered at once (a failure before anything was sent) is taken in this
// loop rather than in a deeper call.
void DocumentSearch::sweepFrom(const std::shared_ptr<Sweep>& sweep, int page) {
  for (;; ++page) {
    if (sweep->stale()) {
      sweep->stopped(false);
      return;
    }
    // Without a page search the run still ends as completed, so that finish can switch searching_
    // off.
    if (page >= sweep->pageCount || !sweep->searchPage) {
      sweep->stopped(true);
      return;
    }
    QFuture<QList<SearchMatch>> answer = sweep->ask(page);
    if (!answer.isFinished()) {
      answer
          .then(QtFuture::Launch::Sync,
                [sweep, page](QFuture<QList<SearchMatch>> done) {
                  try {
                    if (sweep->take(page, std::move(done))) sweepFrom(sweep, page + 1);
                  } catch (...) {
                    // Only running out of memory lands here: the run ends.
                    sweep->stopped(true);
                  }
                })
          // An answer dropped unanswered (the program is closing): the run
          // ends with what it found.
          .onCanceled([sweep] { sweep->stopped(true); });
      return;
    }
    if (!sweep->take(page, answer)) return;
  }
}

void DocumentSearch::sweepStopped(const Run& r, bool completed) {
  // Cleared for a stale run too, or the queued run would never start.
  inFlight_ = false;
  if (completed && r.generation == generation_) finish(r);
  startQueued();
}

void DocumentSearch::pageAnswered(Run r, QList<SearchMatch> hits) {
  if (r.generation != generation_) return;
  const qsizetype countBefore = matches_.size();
  const int currentBefore = current_;
  for (const SearchMatch& hit : hits) {
    if (!hit.rects.isEmpty()) matches_.append(hit);
  }
  int revealIndex = -1;
  if (current_ < 0 && !matches_.isEmpty()) {
    if (r.fresh) {
      // Pages are searched from 0, so hits before the viewer's page are listed but not yet chosen.
      // With start 4 and one hit each on pages 1, 3 and 6, the answer of page 6 makes index 2
      // current.
      if (r.page >= r.start) {
        const auto first = std::find_if(matches_.cbegin(), matches_.cend(),
                                        [&](const SearchMatch& m) { return m.page >= r.start; });
        if (first != matches_.cend()) {
          current_ = static_cast<int>(first - matches_.cbegin());
          revealIndex = current_;
        }
      }
    } else if (matches_.size() > r.keep) {
      // Index 5 is restored once a sixth match is in, without a reveal.
      current_ = r.keep;
    }
  }
  // A page without hits changes nothing shown: telling the screens anyway
  // would redraw the panel and the page layers once per page searched.
  if (matches_.size() != countBefore || current_ != currentBefore) notify();
  if (revealIndex >= 0) reveal(revealIndex);
}

void DocumentSearch::finish(const Run& r) {
  if (r.generation != generation_) return;
  searching_ = false;
  int revealIndex = -1;
  if (current_ < 0 && !matches_.isEmpty()) {
    if (r.fresh) {
      // No hit lies at or after the viewer's page, so the choice wraps to the first one.
      current_ = 0;
      revealIndex = 0;
    } else {
      // Fewer hits than before: index 5 with 3 matches left becomes 2.
      current_ = std::clamp(r.keep, 0, count() - 1);
    }
  }
  notify();
  if (revealIndex >= 0) reveal(revealIndex);
}

void DocumentSearch::step(int delta) {
  if (disposed_ || matches_.isEmpty()) return;
  const int n = count();
  int index;
  if (current_ < 0) {
    index = delta > 0 ? 0 : n - 1;
  } else {
    // The remainder keeps the sign in C++, hence the added n: from index 0 of 5, a step of -1
    // gives (-1 + 5) % 5 = 4.
    index = ((current_ + delta) % n + n) % n;
  }
  select(index);
}

void DocumentSearch::reveal(int index) {
  if (index < 0 || index >= matches_.size()) return;
  // A copy, so the hit stays valid for the signal even if the callback changes the list.
  const SearchMatch match = matches_[index];
  if (onReveal_) onReveal_(match);
  emit revealRequested(match.page, match.bounds());
}

void DocumentSearch::notify() {
  ++revision_;
  emit changed();
}

QVariantMap DocumentSearch::matchAt(int index) const {
  if (index < 0 || index >= matches_.size()) return {};
  const SearchMatch& m = matches_[index];
  return {{QStringLiteral("page"), m.page},
          {QStringLiteral("before"), m.before},
          {QStringLiteral("match"), m.match},
          {QStringLiteral("after"), m.after}};
}

QList<QRectF> DocumentSearch::drawnRects(const SearchMatch& match, const QSizeF& size) {
  QList<QRectF> drawn;
  for (const QRectF& r : match.rects) {
    // Rectangles are fractions of the page: left 0.1 and width 0.2 on 600 pixels give 60 and 120,
    // and after growing 59 and 122.
    drawn.append(QRectF(r.left() * size.width(), r.top() * size.height(), r.width() * size.width(),
                        r.height() * size.height())
                     .adjusted(-1, -1, 1, 1));
  }
  return drawn;
}

QVariantList DocumentSearch::highlightsOn(int page, double width, double height) const {
  QVariantList list;
  for (const auto& [index, match] : onPage(page)) {
    for (const QRectF& r : drawnRects(match, QSizeF(width, height))) {
      list.append(QVariantMap{{QStringLiteral("x"), r.x()},
                              {QStringLiteral("y"), r.y()},
                              {QStringLiteral("width"), r.width()},
                              {QStringLiteral("height"), r.height()},
                              {QStringLiteral("current"), index == current_}});
    }
  }
  return list;
}

}  // namespace folvane::app
