#include "core/document/page_renderer.h"

#include <QDebug>
#include <QFutureWatcher>
#include <algorithm>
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
      &api::pdfRenderPage,
  };
}

}  // namespace

PageRenderer::PageRenderer(PdfDocument* doc, qint64 budgetBytes, int maxConcurrent, QObject* parent)
    : PageRenderer(documentSource(doc), budgetBytes, maxConcurrent, parent) {}

PageRenderer::PageRenderer(Source source, qint64 budgetBytes, int maxConcurrent, QObject* parent)
    : QObject(parent), source_(std::move(source)), budgetBytes_(budgetBytes), maxConcurrent_(std::max(1, maxConcurrent)) {}

PageRenderer::~PageRenderer() { dispose(); }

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
  bool queued = false;
  for (const int page : pages) {
    const auto desired = desiredWidths_.find(page);
    if (desired == desiredWidths_.end()) continue;
    if (inFlight_.contains(page) || pending_.count(page)) continue;
    const Entry* entry = cached(page);
    if (entry && entry->version >= required(page) && entry->width >= desired->second) continue;
    pending_[page] = desired->second;
    queued = true;
  }
  if (queued) pump();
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
  const auto it = pending_.find(page);
  if (it == pending_.end()) return std::nullopt;
  return it->second;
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
  while (running_ < maxConcurrent_ && !pending_.empty()) {
    // The priority page, then pages on screen, then the lowest index.
    std::optional<int> next;
    const auto rank = [&](int page) {
      return std::make_tuple(priorityPage_ == page ? 0 : 1, visible_.contains(page) ? 0 : 1, page);
    };
    for (const auto& [page, width] : pending_) {
      if (inFlight_.contains(page)) continue;
      if (!next || rank(page) < rank(*next)) next = page;
    }
    if (!next) return;
    const int page = *next;
    if (priorityPage_ == page) priorityPage_.reset();
    const int width = pending_.at(page);
    pending_.erase(page);
    // A page off screen renders only while nothing is on screen.
    if (!visible_.isEmpty() && !visible_.contains(page)) continue;
    // Queued again while its render was in flight, and that render serves.
    if (const Entry* entry = cached(page); entry && serves(*entry, page, width)) continue;
    run(page, width);
  }
}

void PageRenderer::run(int page, int width) {
  ++running_;
  inFlight_.insert(page);
  ++stats_.rendersStarted;
  const int version = required(page);
  const int generation = generation_;
  // The result is handled from the event loop, never inside this call, even
  // when the future has already finished.
  auto* watcher = new QFutureWatcher<PdfRendered>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [=, this] {
    watcher->deleteLater();
    finishRender(watcher->future(), page, width, version, generation);
  });
  watcher->setFuture(startRender(page, width));
}

QFuture<PdfRendered> PageRenderer::startRender(int page, int width) {
  try {
    const QList<QSizeF> sizes = source_.pageSizes();
    if (page < 0 || page >= sizes.size()) {
      throw std::out_of_range("pagina " + std::to_string(page) + " bestaat niet (" +
                              std::to_string(sizes.size()) + " pagina's)");
    }
    const int height = renderHeight(width, sizes[page]);
    return source_.render(source_.handle(), static_cast<quint32>(page), static_cast<quint32>(width),
                          static_cast<quint32>(height));
  } catch (const std::exception& e) {
    return failedFuture<PdfRendered>(BridgeError::state(failureText(e)));
  }
}

void PageRenderer::finishRender(QFuture<PdfRendered> done, int page, int width, int version, int generation) {
  QImage image;
  QString error;
  try {
    done.waitForFinished();  // rethrows the render's failure
    if (done.resultCount() == 0) throw std::runtime_error("render afgebroken");
    image = toImage(done.takeResult());
  } catch (const std::exception& e) {
    error = failureText(e);
  }
  if (error.isEmpty()) {
    if (!disposed_ && generation == generation_) {
      store(page, Entry{std::move(image), width, version});
    } else {
      ++stats_.rendersDiscarded;
    }
  } else {
    ++stats_.rendersFailed;
    qDebug().noquote() << QStringLiteral("render pagina %1 mislukt: %2").arg(page).arg(error);
  }
  --running_;
  if (generation == generation_) inFlight_.remove(page);
  if (!disposed_) pump();
}

void PageRenderer::store(int page, Entry entry) {
  QImage old;
  if (const auto it = cache_.find(page); it != cache_.end()) {
    old = std::move(it->second.entry.image);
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
