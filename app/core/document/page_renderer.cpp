#include "core/document/page_renderer.h"

#include <QDebug>
#include <algorithm>
#include <deque>
#include <mutex>
#include <stdexcept>

#include "bridge/api/pdf.h"
#include "bridge/bridge_error.h"
#include "bridge/future_util.h"
#include "core/document/pdf_document.h"
#include "core/document/render_size.h"
#include "core/document/rendered_image.h"

namespace folvane::app {
namespace {

qint64 imageBytes(const QImage& image) { return qint64{image.width()} * image.height() * 4; }

PageRenderer::Source documentSource(PdfDocument* doc) {
  QPointer<PdfDocument> guard(doc);
  return PageRenderer::Source{
      [guard] {
        if (!guard) throw std::runtime_error("het document bestaat niet meer");
        return guard->handle();
      },
      [guard] { return guard ? guard->pageSizes() : QList<QSizeF>{}; },
      &api::pdfRenderPageAnsweredOnCoreThread,
  };
}

}  // namespace

struct PageRenderer::Feed {
  std::mutex mu;
  PageRenderer* owner = nullptr;  // null once the renderer is gone
  std::deque<Job> ahead;          // next in line, best first
  RenderFn render;

  QFuture<PdfRendered> start(const Job& job) const {
    if (!job.error.isEmpty()) return failedFuture<PdfRendered>(BridgeError::state(job.error));
    try {
      return render(job.handle, static_cast<quint32>(job.page), static_cast<quint32>(job.width),
                    static_cast<quint32>(job.height));
    } catch (const std::exception& e) {
      return failedFuture<PdfRendered>(BridgeError::state(failureText(e)));
    }
  }

  // The render of `job` ended: its picture goes to the GUI thread, and the
  // next page handed ahead, if any, is this thread's to start.
  std::optional<Job> finished(const Job& job, QFuture<PdfRendered> done, bool mayGoOn) {
    QImage image;
    QString error;
    try {
      done.waitForFinished();  // rethrows the render's failure
      if (done.resultCount() == 0) throw std::runtime_error("render afgebroken");
      // The pixels move out of the answer as it is stored: taking the result
      // would reset the future, and its promise would then run this
      // continuation again when it goes.
      image = toImage(std::move(const_cast<PdfRendered&>(*done.constBegin())));
    } catch (const std::exception& e) {
      error = failureText(e);
    }
    std::lock_guard<std::mutex> lock(mu);
    if (!owner) return std::nullopt;
    std::optional<Job> next;
    if (mayGoOn && !ahead.empty()) {
      next = std::move(ahead.front());
      ahead.pop_front();
    }
    ready.push_back(Rendered{job, std::move(image), std::move(error), next.has_value()});
    // One call takes every picture that is ready by then.
    if (!called) {
      called = true;
      PageRenderer* renderer = owner;
      QMetaObject::invokeMethod(renderer, [renderer] { renderer->takeRendered(); }, Qt::QueuedConnection);
    }
    return next;
  }

  // Renders ended and not yet taken by the GUI thread, oldest first.
  struct Rendered {
    Job job;
    QImage image;
    QString error;
    bool goesOn = false;  // its thread started the next page handed ahead
  };
  std::deque<Rendered> ready;
  bool called = false;  // a call to take them is on its way
};

PageRenderer::PageRenderer(PdfDocument* doc, qint64 budgetBytes, int maxConcurrent, QObject* parent)
    : PageRenderer(documentSource(doc), budgetBytes, maxConcurrent, parent) {}

PageRenderer::PageRenderer(Source source, qint64 budgetBytes, int maxConcurrent, QObject* parent)
    : QObject(parent),
      source_(std::move(source)),
      budgetBytes_(budgetBytes),
      maxConcurrent_(std::max(1, maxConcurrent)),
      feed_(std::make_shared<Feed>()) {
  feed_->owner = this;
  feed_->render = source_.render;
}

PageRenderer::~PageRenderer() {
  dispose();
  std::lock_guard<std::mutex> lock(feed_->mu);
  feed_->owner = nullptr;
}

PageImageHolder* PageRenderer::listen(int page) {
  auto it = notifiers_.find(page);
  if (it == notifiers_.end()) {
    const Entry* entry = cached(page);
    it = notifiers_.emplace(page, new PageImageHolder(entry ? entry->image : QImage(), this)).first;
  }
  return it->second;
}

void PageRenderer::request(int page, double width) {
  if (disposed_) return;
  ++stats_.requests;
  const int rounded = roundRenderWidth(width);
  desiredWidths_[page] = rounded;
  if (const Entry* entry = cached(page)) {
    touch(page);
    if (serves(*entry, page, rounded)) {
      ++stats_.cacheHits;
      return;
    }
  }
  const auto it = pending_.find(page);
  if (it != pending_.end() && it->second == rounded) return;
  pending_[page] = rounded;
  pump();
}

void PageRenderer::setVisible(const QSet<int>& pages) {
  visible_ = pages;
  if (disposed_) return;
  for (const int page : pages) {
    const auto desired = desiredWidths_.find(page);
    if (desired == desiredWidths_.end()) continue;
    if (inFlight_.contains(page) || pending_.count(page)) continue;
    const Entry* entry = cached(page);
    if (entry && entry->version >= required(page) && entry->width >= desired->second) continue;
    pending_[page] = desired->second;
  }
  // Pages handed ahead are ranked again as well.
  pump();
}

void PageRenderer::setVisiblePages(const QList<int>& pages) { setVisible(QSet<int>(pages.begin(), pages.end())); }

bool PageRenderer::isCurrent(int page) const {
  const Entry* entry = cached(page);
  return entry && entry->version >= required(page);
}

void PageRenderer::invalidatePage(int page) {
  if (disposed_) return;
  pageVersions_[page] = ++versionCounter_;
  priorityPage_ = page;
  if (const Entry* entry = cached(page)) pending_[page] = entry->width;
  pump();
}

void PageRenderer::invalidate() {
  if (disposed_) return;
  minVersion_ = ++versionCounter_;
  for (const int page : lru_) {
    if (!visible_.isEmpty() && !visible_.contains(page)) continue;
    pending_[page] = cache_.at(page).entry.width;
  }
  pump();
}

void PageRenderer::reorder(const QList<int>& order) {
  if (disposed_) return;
  takeBackAhead();
  ++generation_;
  std::unordered_map<int, int> newIndex;
  for (int i = 0; i < order.size(); ++i) newIndex.emplace(order[i], i);
  const auto moved = [&](int oldPage) -> std::optional<int> {
    const auto it = newIndex.find(oldPage);
    if (it == newIndex.end()) return std::nullopt;
    return it->second;
  };

  // The cache keeps its least-recently-used order; a page the order does
  // not name has no position any more and leaves it.
  std::unordered_map<int, Slot> cache;
  std::list<int> lru;
  for (const int oldPage : lru_) {
    Slot& slot = cache_.at(oldPage);
    if (const auto page = moved(oldPage)) {
      lru.push_back(*page);
      cache.emplace(*page, Slot{std::move(slot.entry), std::prev(lru.end())});
    } else {
      usedBytes_ -= imageBytes(slot.entry.image);
    }
  }
  cache_ = std::move(cache);
  lru_ = std::move(lru);

  const auto rekey = [&](auto& map) {
    std::remove_reference_t<decltype(map)> out;
    for (const auto& [oldPage, value] : map) {
      if (const auto page = moved(oldPage)) out.emplace(*page, value);
    }
    map = std::move(out);
  };
  rekey(pageVersions_);
  rekey(desiredWidths_);
  rekey(pending_);
  priorityPage_.reset();

  // Renders in flight will be discarded: queue their pages again.
  for (const int oldPage : std::as_const(inFlight_)) {
    const auto page = moved(oldPage);
    if (!page || pending_.count(*page)) continue;
    const Entry* entry = cached(*page);
    pending_[*page] = entry ? entry->width : kReorderWidth;
  }
  inFlight_.clear();

  for (const auto& [page, holder] : notifiers_) {
    const Entry* entry = cached(page);
    holder->setImage(entry ? entry->image : QImage());
  }
  pump();
}

void PageRenderer::dispose() {
  if (disposed_) return;
  disposed_ = true;
  {
    std::lock_guard<std::mutex> lock(feed_->mu);
    feed_->ahead.clear();
  }
  cache_.clear();
  lru_.clear();
  usedBytes_ = 0;
  pending_.clear();
  auto notifiers = std::move(notifiers_);
  notifiers_.clear();
  for (const auto& [page, holder] : notifiers) {
    holder->setImage(QImage());
    delete holder;
  }
  emit disposedChanged();
}

QList<int> PageRenderer::cachedPages() const { return QList<int>(lru_.begin(), lru_.end()); }

QImage PageRenderer::cachedImage(int page) const {
  const Entry* entry = cached(page);
  return entry ? entry->image : QImage();
}

std::optional<int> PageRenderer::cachedWidth(int page) const {
  const Entry* entry = cached(page);
  if (!entry) return std::nullopt;
  return entry->width;
}

std::optional<int> PageRenderer::pendingWidth(int page) const {
  if (const auto it = pending_.find(page); it != pending_.end()) return it->second;
  std::lock_guard<std::mutex> lock(feed_->mu);
  for (const Job& job : feed_->ahead)
    if (job.page == page) return job.width;
  return std::nullopt;
}

bool PageRenderer::isInFlight(int page) const {
  if (!inFlight_.contains(page)) return false;
  std::lock_guard<std::mutex> lock(feed_->mu);
  return std::none_of(feed_->ahead.begin(), feed_->ahead.end(), [&](const Job& job) { return job.page == page; });
}

int PageRenderer::required(int page) const {
  const auto it = pageVersions_.find(page);
  return std::max(it == pageVersions_.end() ? 0 : it->second, minVersion_);
}

const PageRenderer::Entry* PageRenderer::cached(int page) const {
  const auto it = cache_.find(page);
  return it == cache_.end() ? nullptr : &it->second.entry;
}

bool PageRenderer::serves(const Entry& entry, int page, int width) const {
  return entry.version >= required(page) && width <= entry.width && entry.width <= 2 * width;
}

void PageRenderer::touch(int page) {
  Slot& slot = cache_.at(page);
  lru_.splice(lru_.end(), lru_, slot.lru);
}

void PageRenderer::pump() {
  if (disposed_) return;
  takeBackAhead();
  std::vector<Job> starts;
  std::deque<Job> ahead;
  qint64 aheadBytes = 0;
  while (std::optional<Job> job = nextJob()) {
    if (running_ + static_cast<int>(starts.size()) < maxConcurrent_) {
      starts.push_back(std::move(*job));
      continue;
    }
    // Pictures handed ahead wait for the GUI thread once rendered: they stay
    // within a quarter of the budget.
    const qint64 bytes = qint64{job->width} * job->height * 4;
    if (!ahead.empty() && aheadBytes + bytes > budgetBytes_ / 4) {
      inFlight_.remove(job->page);
      pending_[job->page] = job->width;
      break;
    }
    aheadBytes += bytes;
    job->ahead = true;
    ahead.push_back(std::move(*job));
  }
  if (!ahead.empty()) {
    std::lock_guard<std::mutex> lock(feed_->mu);
    feed_->ahead = std::move(ahead);
  }
  for (Job& job : starts) {
    ++running_;
    ++stats_.rendersStarted;
    renderFrom(feed_, std::move(job));
  }
}

std::optional<PageRenderer::Job> PageRenderer::nextJob() {
  while (!pending_.empty()) {
    // The priority page, then pages on screen, then the lowest index.
    std::optional<int> next;
    const auto rank = [&](int page) {
      return std::make_tuple(priorityPage_ == page ? 0 : 1, visible_.contains(page) ? 0 : 1, page);
    };
    for (const auto& [page, width] : pending_) {
      if (inFlight_.contains(page)) continue;
      if (!next || rank(page) < rank(*next)) next = page;
    }
    if (!next) return std::nullopt;
    const int page = *next;
    if (priorityPage_ == page) priorityPage_.reset();
    const int width = pending_.at(page);
    pending_.erase(page);
    // A page off screen renders only while nothing is on screen.
    if (!visible_.isEmpty() && !visible_.contains(page)) continue;
    // Queued again while its render was in flight, and that render serves.
    if (const Entry* entry = cached(page); entry && serves(*entry, page, width)) continue;
    Job job;
    job.page = page;
    job.width = width;
    job.version = required(page);
    job.generation = generation_;
    try {
      const QList<QSizeF> sizes = source_.pageSizes();
      if (page < 0 || page >= sizes.size()) {
        throw std::out_of_range("pagina " + std::to_string(page) + " bestaat niet (" +
                                std::to_string(sizes.size()) + " pagina's)");
      }
      job.height = renderHeight(width, sizes[page]);
      job.handle = source_.handle();
    } catch (const std::exception& e) {
      job.error = failureText(e);
    }
    inFlight_.insert(page);
    return job;
  }
  return std::nullopt;
}

void PageRenderer::takeBackAhead() {
  std::deque<Job> back;
  {
    std::lock_guard<std::mutex> lock(feed_->mu);
    back.swap(feed_->ahead);
  }
  for (const Job& job : back) {
    inFlight_.remove(job.page);
    // A newer request for the page stays as it is.
    pending_.try_emplace(job.page, job.width);
  }
}

// Renders `job`, then each page handed ahead, on the thread that answered
// the render before; a render answered at once (a failure before anything
// was sent) is followed in this loop rather than in a deeper call.
void PageRenderer::renderFrom(const std::shared_ptr<Feed>& feed, Job job) {
  for (;;) {
    QFuture<PdfRendered> answer = feed->start(job);
    if (!answer.isFinished()) {
      answer
          .then(QtFuture::Launch::Sync,
                [feed, job](QFuture<PdfRendered> done) {
                  std::optional<Job> next;
                  try {
                    next = feed->finished(job, std::move(done), true);
                  } catch (...) {
                    // Only running out of memory lands here.
                    return;
                  }
                  if (next) renderFrom(feed, std::move(*next));
                })
          // An answer dropped unanswered (the program is closing).
          .onCanceled([feed, job] {
            feed->finished(job, failedFuture<PdfRendered>(BridgeError::state("render afgebroken")), false);
          });
      return;
    }
    std::optional<Job> next = feed->finished(job, std::move(answer), true);
    if (!next) return;
    job = std::move(*next);
  }
}

void PageRenderer::takeRendered() {
  // Pictures that become ready meanwhile are taken in this turn too, before
  // the next frame is drawn.
  for (;;) {
    std::deque<Feed::Rendered> batch;
    {
      std::lock_guard<std::mutex> lock(feed_->mu);
      if (feed_->ready.empty()) {
        feed_->called = false;
        break;
      }
      batch.swap(feed_->ready);
    }
    for (const Feed::Rendered& r : batch) rendered(r.job, r.image, r.error, r.goesOn);
    pump();
  }
}

void PageRenderer::rendered(const Job& job, const QImage& image, const QString& error, bool goesOn) {
  if (job.ahead) ++stats_.rendersStarted;
  if (!goesOn) --running_;
  if (error.isEmpty()) {
    if (!disposed_ && job.generation == generation_) {
      store(job.page, Entry{image, job.width, job.version});
    } else {
      ++stats_.rendersDiscarded;
    }
  } else {
    ++stats_.rendersFailed;
    qDebug().noquote() << QStringLiteral("render pagina %1 mislukt: %2").arg(job.page).arg(error);
  }
  if (job.generation == generation_) inFlight_.remove(job.page);
}

void PageRenderer::store(int page, Entry entry) {
  QImage old;
  if (const auto it = cache_.find(page); it != cache_.end()) {
    // Counted out at its size before it leaves; holders keep showing it
    // until the new one is set.
    old = it->second.entry.image;
    removeFromCache(page);
  }
  const qint64 bytes = imageBytes(entry.image);
  lru_.push_back(page);
  const QImage image = entry.image;
  cache_.emplace(page, Slot{std::move(entry), std::prev(lru_.end())});
  usedBytes_ += bytes;
  stats_.peakBytes = std::max(stats_.peakBytes, usedBytes_);
  ++stats_.rendersStored;
  setHolder(page, image);
  old = QImage();
  emit pageStored(page);
  evict();
}

void PageRenderer::evict() {
  while (usedBytes_ > budgetBytes_ && cache_.size() > 1) {
    const auto victim = std::find_if(lru_.begin(), lru_.end(), [&](int page) { return !visible_.contains(page); });
    if (victim == lru_.end()) return;
    const int page = *victim;
    removeFromCache(page);
    ++stats_.evictions;
    setHolder(page, QImage());
    emit pageEvicted(page);
  }
}

void PageRenderer::removeFromCache(int page) {
  const auto it = cache_.find(page);
  usedBytes_ -= imageBytes(it->second.entry.image);
  lru_.erase(it->second.lru);
  cache_.erase(it);
}

void PageRenderer::setHolder(int page, const QImage& image) {
  if (const auto it = notifiers_.find(page); it != notifiers_.end()) it->second->setImage(image);
}

}  // namespace folvane::app
