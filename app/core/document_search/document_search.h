// The full-text search of one open document. It searches the pages one after
// the other through the core's page search, collects the hits in page order,
// keeps one of them current and asks the viewer to bring it into view.
// Typing is debounced (220 ms); every restart, clear and dispose raises a
// generation counter, and a running search that finds another value drops
// what it gets. One page search is in flight at a time: each answer asks for
// the next page on the thread that gave it (the core's, for the core's page
// search), and only pages with hits and the end come to the GUI thread, so
// that a long run of pages without hits does not wait for the screens.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "core/document_search/search_match.h"
#include "core/document_search/search_timer.h"
#include "core/edit_session/edit_session.h"

namespace folvane::app {

class DocumentSearch : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString query READ query NOTIFY changed)
  Q_PROPERTY(bool wholeWord READ wholeWord NOTIFY changed)
  Q_PROPERTY(int current READ current NOTIFY changed)
  Q_PROPERTY(bool searching READ searching NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  Q_PROPERTY(bool noResults READ noResults NOTIFY changed)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(int revision READ revision NOTIFY changed)
  // The viewer's current page, where a fresh search looks for its first hit.
  Q_PROPERTY(int viewerPage READ viewerPage WRITE setViewerPage NOTIFY viewerPageChanged)
  // In QML: the editing session whose document is searched.
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY sessionChanged)

 public:
  static constexpr int kDebounceMs = 220;
  using SearchPage = std::function<QFuture<QList<SearchMatch>>(int page, const QString& query, bool wholeWord)>;

  // The QML form: searches the document of `session` once it is set.
  explicit DocumentSearch(QObject* parent = nullptr);
  DocumentSearch(int pageCount, SearchPage searchPage, std::unique_ptr<SearchTimer> timer = nullptr,
                 QObject* parent = nullptr);
  ~DocumentSearch() override;

  // The search of an open document through the core's page search.
  static std::unique_ptr<DocumentSearch> forDocument(quint32 handle, int pageCount, QObject* parent = nullptr);
  // The core's hits of a page as matches; hits without rectangles are dropped.
  static QFuture<QList<SearchMatch>> searchCorePage(quint32 handle, int page, const QString& query, bool wholeWord);

  QString query() const { return query_; }
  bool wholeWord() const { return wholeWord_; }
  int current() const { return current_; }
  bool searching() const { return searching_; }
  int count() const { return static_cast<int>(matches_.size()); }
  bool noResults() const;
  QString status() const;
  QString summary() const;
  int revision() const { return revision_; }
  int pagesWithHits() const;
  QList<SearchMatch> matches() const { return matches_; }
  // The hits on a page with their index in matches(), in list order.
  QList<std::pair<int, SearchMatch>> onPage(int page) const;

  EditSession* session() const { return session_; }
  void setSession(EditSession* session);
  int viewerPage() const { return viewerPage_; }
  void setViewerPage(int page);
  // The document's page count after pages were removed or added; the next
  // search or refresh covers that many pages.
  void setPageCount(int pageCount) { pageCount_ = pageCount; }
  // Replaces where the viewer's current page is read (default: viewerPage).
  void setCurrentPage(std::function<int()> currentPage) { currentPage_ = std::move(currentPage); }
  // Called with a hit to bring into view (besides the reveal signal).
  void setOnReveal(std::function<void(const SearchMatch&)> onReveal) { onReveal_ = std::move(onReveal); }

  Q_INVOKABLE void setQuery(const QString& query, bool immediate = false);
  Q_INVOKABLE void setWholeWord(bool value);
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void next() { step(+1); }
  Q_INVOKABLE void previous() { step(-1); }
  Q_INVOKABLE void select(int index);
  Q_INVOKABLE void clear();
  Q_INVOKABLE void dispose();

  // For the panel's rows: page, before, match and after of hit `index`.
  Q_INVOKABLE QVariantMap matchAt(int index) const;
  // For a page's highlight layer: each hit rectangle scaled to the drawn
  // size and grown by one pixel, as {x, y, width, height, current}.
  Q_INVOKABLE QVariantList highlightsOn(int page, double width, double height) const;
  // A hit's rectangles as drawn: scaled to `size`, grown by 1 px each side.
  static QList<QRectF> drawnRects(const SearchMatch& match, const QSizeF& size);

 signals:
  void changed();
  void viewerPageChanged();
  void sessionChanged();
  // Bring this hit's area (page fractions: left, top, right, bottom) into view.
  void revealRequested(int page, QRectF bounds);

 private:
  struct Run {
    quint64 generation = 0;
    int keep = -1;
    int start = 0;
    bool fresh = true;
    int page = 0;
  };
  // What the threads that answer page searches may reach of the search:
  // the generation (a stale one stops a run) and, while the search lives,
  // the search itself, to post to.
  struct Link {
    std::mutex mu;
    DocumentSearch* owner = nullptr;
    std::atomic<quint64> generation{0};
  };
  struct Sweep;
  void restart(bool immediate, bool keepCurrent = false);
  quint64 nextGeneration();
  void run(quint64 generation, int keep);
  void searchNext(Run run);
  static void sweepFrom(const std::shared_ptr<Sweep>& sweep, int page);
  void pageAnswered(Run run, QList<SearchMatch> hits);
  // A run's page searches stopped: at its end (`completed`) or because the
  // search was restarted, cleared or disposed.
  void sweepStopped(const Run& run, bool completed);
  void finish(const Run& run);
  void startQueued();
  void step(int delta);
  void reveal(int index);
  void notify();

  int pageCount_;
  SearchPage searchPage_;
  std::unique_ptr<SearchTimer> timer_;
  QString query_;
  bool wholeWord_ = false;
  QList<SearchMatch> matches_;
  int current_ = -1;
  bool searching_ = false;
  quint64 generation_ = 0;
  std::shared_ptr<Link> link_;
  int revision_ = 0;
  bool inFlight_ = false;
  std::optional<Run> queued_;
  bool disposed_ = false;
  int viewerPage_ = 0;
  QPointer<EditSession> session_;
  std::function<int()> currentPage_;
  std::function<void(const SearchMatch&)> onReveal_;
};

}  // namespace folvane::app
