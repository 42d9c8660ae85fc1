// The page image cache of one document: turns the user interface's page
// requests into rendered pictures, kept within a byte budget.
//
// User-interface elements never render pages themselves. They take the
// page's holder from listen(page), call request(page, width) with the pixel
// width they would like, and the owner tells the renderer which pages are on
// screen through setVisible. PageImageItem does the first two for QML.
//
// Which page renders next: the page invalidated last, then pages on screen,
// then the lowest page index; a queued page off screen is dropped while any
// page is on screen. A cached picture serves a request of width r when it is
// current and between r and 2r wide. Over budget the least recently used
// picture off screen goes first; pictures on screen and the last one stay.
// invalidatePage and invalidate raise the version a picture must reach;
// reorder raises the generation, so renders in flight are discarded.
//
// At most maxConcurrent renders run at once. The pages next in line are
// handed to the core ahead of time (at most a quarter of the budget in
// pixels): when a render finishes, the thread that answered it starts the
// next one at once, so the core keeps rendering while the GUI thread is busy
// making items or drawing frames. The renderer takes those pages back and
// ranks them again whenever its queue or the pages on screen change.
//
// Everything else runs on the thread that owns the renderer (the GUI
// thread); a render's result is always handled later, from the event loop.
#pragma once

#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

#include "bridge/records.h"
#include "core/document/page_image_holder.h"

namespace folvane::app {

class PdfDocument;

class PageRenderer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool disposed READ isDisposed NOTIFY disposedChanged)

 public:
  // Its future may finish on any thread; the renderer reads the result on
  // its own thread only. It may be called from the thread that finished the
  // last render.
  using RenderFn = std::function<QFuture<PdfRendered>(quint32 doc, quint32 page, quint32 width, quint32 height)>;

  // Where the renderer reads the document from, at every render.
  struct Source {
    std::function<quint32()> handle;
    std::function<QList<QSizeF>()> pageSizes;  // in points, current page order
    RenderFn render;
  };

  // The three caches of the application.
  static constexpr qint64 kPagesBudget = 268435456;      // viewer pages, 256 MiB
  static constexpr int kPagesConcurrency = 2;
  static constexpr qint64 kThumbsBudget = 33554432;      // thumbnail column, 32 MiB
  static constexpr int kThumbsConcurrency = 1;
  static constexpr qint64 kPageOrderBudget = 50331648;   // page-order dialog, 48 MiB
  static constexpr int kPageOrderConcurrency = 2;
  // Width of a page that was in flight during a reorder and has no picture.
  static constexpr int kReorderWidth = 512;

  // Renders pages of `doc` through the core.
  PageRenderer(PdfDocument* doc, qint64 budgetBytes, int maxConcurrent, QObject* parent = nullptr);
  PageRenderer(Source source, qint64 budgetBytes, int maxConcurrent, QObject* parent = nullptr);
  ~PageRenderer() override;

  // The page's holder; the same one for a page until dispose.
  Q_INVOKABLE folvane::app::PageImageHolder* listen(int page);
  // Asks for the page at `width` device pixels. Nothing after dispose.
  Q_INVOKABLE void request(int page, double width);
  // The pages on screen; queues those whose picture is missing, stale or
  // narrower than last requested.
  void setVisible(const QSet<int>& pages);
  Q_INVOKABLE void setVisiblePages(const QList<int>& pages);
  const QSet<int>& visible() const { return visible_; }
  // A picture is cached for the page and is current.
  Q_INVOKABLE bool isCurrent(int page) const;
  // The page changed: it renders again before any other page; its old
  // picture stays until the new one arrives.
  Q_INVOKABLE void invalidatePage(int page);
  // Every page changed: the cached pages on screen render again at once,
  // the others when next requested.
  Q_INVOKABLE void invalidate();
  // Follows a page reorder: entry i of `order` is the old index of the page
  // now at position i. Holders stay with positions.
  void reorder(const QList<int>& order);
  // Releases every picture and holder; a render finishing later is dropped.
  Q_INVOKABLE void dispose();
  bool isDisposed() const { return disposed_; }

  // ---- inspection
  struct Stats {
    qint64 requests = 0;
    qint64 cacheHits = 0;  // requests a cached picture served
    qint64 rendersStarted = 0;  // a page handed ahead counts once its result is in
    qint64 rendersStored = 0;
    qint64 rendersDiscarded = 0;  // finished after a reorder or dispose
    qint64 rendersFailed = 0;
    qint64 evictions = 0;
    qint64 peakBytes = 0;
  };
  const Stats& stats() const { return stats_; }
  qint64 budgetBytes() const { return budgetBytes_; }
  int maxConcurrent() const { return maxConcurrent_; }
  qint64 usedBytes() const { return usedBytes_; }
  // Renders running, as the GUI thread knows: at most maxConcurrent.
  int running() const { return running_; }
  // Cached pages, least recently used first.
  QList<int> cachedPages() const;
  QImage cachedImage(int page) const;
  std::optional<int> cachedWidth(int page) const;
  std::optional<int> pendingWidth(int page) const;
  // The page's render has started (handed ahead and not yet started does
  // not count: that page is still pending).
  bool isInFlight(int page) const;

 signals:
  void disposedChanged();
  // A new picture of the page is in the cache.
  void pageStored(int page);
  // The page's picture left the cache to stay within the budget.
  void pageEvicted(int page);

 private:
  struct Entry {
    QImage image;
    int width = 0;
    int version = 0;
  };
  struct Slot {
    Entry entry;
    std::list<int>::iterator lru;
  };

  // One render as the GUI thread decided it.
  struct Job {
    int page = 0;
    int width = 0;
    int height = 0;
    int version = 0;
    int generation = 0;
    quint32 handle = 0;
    QString error;       // set: fails without reaching the core
    bool ahead = false;  // handed ahead, started by the thread of the render before
  };
  // What the renderer shares with the threads that answer its renders.
  struct Feed;

  int required(int page) const;
  const Entry* cached(int page) const;
  bool serves(const Entry& entry, int page, int width) const;
  void touch(int page);
  void pump();
  std::optional<Job> nextJob();
  void takeBackAhead();
  static void renderFrom(const std::shared_ptr<Feed>& feed, Job job);
  void takeRendered();
  void rendered(const Job& job, const QImage& image, const QString& error, bool goesOn);
  void store(int page, Entry entry);
  void evict();
  void removeFromCache(int page);
  void setHolder(int page, const QImage& image);

  Source source_;
  qint64 budgetBytes_;
  int maxConcurrent_;

  std::unordered_map<int, Slot> cache_;
  std::list<int> lru_;  // least recently used first
  std::unordered_map<int, PageImageHolder*> notifiers_;
  std::map<int, int> pending_;  // page -> width
  QSet<int> inFlight_;
  qint64 usedBytes_ = 0;
  int generation_ = 0;
  int running_ = 0;
  bool disposed_ = false;
  int versionCounter_ = 0;
  int minVersion_ = 0;
  std::unordered_map<int, int> pageVersions_;
  std::optional<int> priorityPage_;
  std::unordered_map<int, int> desiredWidths_;
  QSet<int> visible_;
  Stats stats_;
  std::shared_ptr<Feed> feed_;
};

}  // namespace folvane::app
