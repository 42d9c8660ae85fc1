/*
 * Turns the comments of one page into marker rows for the view and carries out opening, moving and
 * creating them. A change of session or page goes through subscribe(), which starts a new listing;
 * its answer, or a change of size, comment tool or session state, leads to rebuild(), which
 * publishes the rows when they differ. User actions run as coroutines under guard(), one at a
 * time, and report failure through notice(). After a wait they check _session again before using
 * it, as it may have been cleared meanwhile.
 */
#include "core/comments/comment_layer_model.h"

#include <QHash>
#include <cmath>

#include "core/async/failure_text.h"
#include "core/comments/comment_author.h"

namespace folvane::app {

namespace {

constexpr double kMinHit = 24;
constexpr double kMarkupMarker = 20;
constexpr int kTooltipChars = 280;

QString tooltipBody(const DocComment& c, bool resolved, int replies) {
  QString text;
  if (resolved) text += QStringLiteral("✓ Opgelost\n");
  if (replies == 1) {
    text += QStringLiteral("1 reactie\n");
  } else if (replies > 1) {
    text += QString::number(replies) + QStringLiteral(" reacties\n");
  }
  const QString body = c.text.trimmed();
  if (body.isEmpty()) return text + QStringLiteral("(lege opmerking)");
  // The limit applies to the trimmed body alone; the status lines above it come on top.
  if (body.size() > kTooltipChars) return text + body.left(kTooltipChars) + QStringLiteral("…");
  return text + body;
}

// Names match regardless of case and outer spaces, so " Author" equals "author"; when either name
// is absent there is no match.
bool sameAuthor(const DocComment& c, const std::optional<QString>& me) {
  return me && c.author && me->trimmed().toLower() == c.author->trimmed().toLower();
}

}  // namespace

CommentLayerModel::CommentLayerModel(QObject* parent, CommentScreens screens)
    : QObject(parent), _screens(std::move(screens)) {
  _startTimer.setParent(this);  // found by the benchmark, which times the load from its firing
  _startTimer.setSingleShot(true);
  _startTimer.setTimerType(Qt::PreciseTimer);
  _startTimer.setInterval(kStartDelayMs);
  connect(&_startTimer, &QTimer::timeout, this, &CommentLayerModel::reload);
}

CommentLayerModel::~CommentLayerModel() { disconnect(_subscription); }

void CommentLayerModel::setSession(EditSession* session) {
  if (_session == session) return;
  _session = session;
  emit sessionChanged();
  subscribe();
}

void CommentLayerModel::setPage(int page) {
  if (_page == page) return;
  _page = page;
  emit pageChanged();
  subscribe();
}

void CommentLayerModel::setPageWidth(double width) {
  if (_size.width() == width) return;
  _size.setWidth(width);
  emit sizeChanged();
  // Marker boxes are kept in view units, so a new size needs a rebuild although the comments stay
  // the same.
  rebuild();
}

void CommentLayerModel::setPageHeight(double height) {
  if (_size.height() == height) return;
  _size.setHeight(height);
  emit sizeChanged();
  rebuild();
}

void CommentLayerModel::setReadTool(bool on) {
  if (_readTool == on) return;
  _readTool = on;
  emit toolsChanged();
}

void CommentLayerModel::setCommentTool(bool on) {
  if (_commentTool == on) return;
  _commentTool = on;
  emit toolsChanged();
  // This tool decides whether markup comments get a marker and whether notes may be dragged; the
  // read tool and the panel setting do not enter rebuild().
  rebuild();
}

void CommentLayerModel::setThreadsInPanel(bool on) {
  if (_threadsInPanel == on) return;
  _threadsInPanel = on;
  emit toolsChanged();
}

void CommentLayerModel::setScreen(QObject* screen) {
  if (_screen == screen) return;
  _screen = screen;
  emit screenChanged();
}

// --- loading

void CommentLayerModel::subscribe() {
  disconnect(_subscription);
  _startTimer.stop();
  // Makes the answer of a listing that is still under way stale, so the previous page's comments
  // do not land on this one.
  ++_request;
  if (!_session || _page < 0) return;
  _subscription = connect(_session, &EditSession::changed, this, &CommentLayerModel::onSessionChanged);
  followSelection();
  startLoading();
}

void CommentLayerModel::startLoading() {
  // Pages that scroll past quickly never ask the core.
  if (_session->hasComments(_page)) {
    reload();
  } else {
    _startTimer.start();
  }
}

void CommentLayerModel::reload() {
  // While the start delay runs, a session change must not trigger the load early. When the delay
  // ends, the single-shot timer is already inactive as this slot is called, so the load goes
  // through.
  if (_startTimer.isActive() || !_session || _session->disposed() || _page < 0) return;
  listTask(_session->comments(_page), ++_request);
}

Async<void> CommentLayerModel::listTask(QFuture<QList<DocComment>> listing, quint64 request) {
  const QList<DocComment> found = co_await listing;
  // An older answer never overwrites a newer one.
  if (request != _request || found == _comments) co_return;
  _comments = found;
  rebuild();
}

void CommentLayerModel::followSelection() {
  const QString selected = _session ? _session->selectedCommentKey().value_or(QString()) : QString();
  if (selected == _selectedKey) return;
  _selectedKey = selected;
  emit selectionChanged();
}

void CommentLayerModel::onSessionChanged() {
  followSelection();
  reload();
  rebuild();  // the author's name and the permission may have changed
}

// --- markers

void CommentLayerModel::rebuild() {
  const QList<CommentThread> threads = CommentThread::from(_comments);
  const std::optional<QString> me = commentAuthor();
  const bool mayComment = _screens.canComment && _screens.canComment();
  QList<CommentMarkerBox> markers;
  markers.reserve(threads.size());
  for (const CommentThread& t : threads) {
    const DocComment& c = t.root;
    // Skips a root that is itself marked as a reply and, without the comment tool, whatever is not
    // a note.
    if (c.inReplyTo || !(_commentTool || c.isNote)) continue;
    CommentMarkerBox m;
    m.comment = c;
    // The id holds the rectangle, so a moved comment gets a new id; lookups go by key() instead.
    m.id = QStringLiteral("%1:%2:%3,%4,%5,%6")
               .arg(c.page)
               .arg(c.index)
               .arg(c.rect.x())
               .arg(c.rect.y())
               .arg(c.rect.width())
               .arg(c.rect.height());
    QRectF box(c.rect.x() * _size.width(), c.rect.y() * _size.height(), c.rect.width() * _size.width(),
               c.rect.height() * _size.height());
    if (c.isNote) {
      const QPointF centre = box.center();
      // A small note grows around its own centre to stay easy to hit: on a view of 600 by 800 a
      // rect of 0.02 by 0.03 is 12 by 24, becomes 24 by 24, and its marker size is 30.
      box.setWidth(std::max(box.width(), kMinHit));
      box.setHeight(std::max(box.height(), kMinHit));
      box.moveCenter(centre);
      m.size = std::min(box.width(), box.height()) + 6;
    } else {
      m.size = kMarkupMarker;
    }
    m.box = box;
    m.resolved = t.resolved();
    m.replies = static_cast<int>(t.replies.size());
    m.mayDrag = _commentTool && c.isNote && sameAuthor(c, me) && mayComment;
    markers.append(std::move(m));
  }
  QVariantList rows;
  rows.reserve(markers.size());
  for (const CommentMarkerBox& m : markers) {
    rows.append(QVariantMap{{QStringLiteral("id"), m.id},
                            {QStringLiteral("key"), m.comment.key()},
                            {QStringLiteral("x"), m.box.x()},
                            {QStringLiteral("y"), m.box.y()},
                            {QStringLiteral("width"), m.box.width()},
                            {QStringLiteral("height"), m.box.height()},
                            {QStringLiteral("size"), m.size},
                            {QStringLiteral("isNote"), m.comment.isNote},
                            {QStringLiteral("resolved"), m.resolved},
                            {QStringLiteral("replies"), m.replies},
                            {QStringLiteral("mayDrag"), m.mayDrag}});
  }
  // Stored even when the rows are equal: the rows carry neither text nor author, and the tooltips
  // and find() read those from _markers.
  _markers = markers;
  if (rows == _rows) return;
  _rows = rows;
  emit markersChanged();
}

QVariantList CommentLayerModel::markerRows() const { return _rows; }

QString CommentLayerModel::tooltipTitle(const QString& key) const {
  for (const CommentMarkerBox& m : _markers) {
    if (m.comment.key() == key) return m.comment.byline();
  }
  return {};
}

QString CommentLayerModel::tooltipText(const QString& key) const {
  for (const CommentMarkerBox& m : _markers) {
    if (m.comment.key() == key) return tooltipBody(m.comment, m.resolved, m.replies);
  }
  return {};
}

std::optional<DocComment> CommentLayerModel::find(const QString& key) const {
  for (const CommentMarkerBox& m : _markers) {
    if (m.comment.key() == key) return m.comment;
  }
  return std::nullopt;
}

// --- actions

void CommentLayerModel::guard(std::function<Async<void>()> action) {
  // An action that comes while another runs is dropped, not queued, so two changes cannot overlap.
  if (_busy) return;
  _busy = true;
  emit busyChanged();
  guardTask(std::move(action));
}

// The action is taken by value, so its captures live in this coroutine until the work has ended.
Async<void> CommentLayerModel::guardTask(std::function<Async<void>()> action) {
  // Every step is a named local: nothing temporary lives across a wait.
  const QFuture<void> work = action();
  std::exception_ptr failure;
  try {
    co_await work;
  } catch (...) {
    failure = std::current_exception();
  }
  // Lowered after a failure too, else guard() would refuse all later actions, and before the
  // notice, so that its listener can start a new one.
  _busy = false;
  emit busyChanged();
  if (failure) emit notice(QStringLiteral("Opmerking wijzigen mislukt: ") + failureText(failure));
}

void CommentLayerModel::open(const QString& key) {
  const std::optional<DocComment> comment = find(key);
  if (!comment || !_session) return;
  guard([this, c = *comment] { return openTask(c); });
}

Async<void> CommentLayerModel::openTask(DocComment comment) {
  _session->selectComment(comment.key());
  if (_threadsInPanel) {
    emit showThread(comment.key());
    co_return;
  }
  const QFuture<std::optional<CommentAction>> shown = _screens.dialog(screen(), comment, !_session->canEdit());
  const std::optional<CommentAction> action = co_await shown;
  if (!action) co_return;
  // Asked after the dialog, so that reading or cancelling does not reach it; createTask asks
  // before its dialog.
  const QFuture<bool> gate = _screens.ensure(screen());
  const bool granted = co_await gate;
  if (!granted || !_session) co_return;
  const auto* save = std::get_if<CommentSave>(&*action);
  // Without a CommentSave the action is a CommentDelete, the variant's other alternative.
  const QFuture<void> change = save ? _session->setCommentText(comment, save->text) : _session->deleteComment(comment);
  co_await change;
}

bool CommentLayerModel::drop(const QString& key, double dx, double dy) {
  const std::optional<DocComment> comment = find(key);
  // Movements of up to 2 view units count as no drag. _busy is tested here as well because guard()
  // would drop the action silently while true was still returned; _size must not be empty, as it
  // divides below.
  if (!comment || !_session || _busy || std::hypot(dx, dy) <= 2 || _size.isEmpty()) return false;
  // View distances become page fractions: 30 to the right on a width of 600 adds 0.05.
  const QPointF topLeft(comment->rect.x() + dx / _size.width(), comment->rect.y() + dy / _size.height());
  guard([this, c = *comment, topLeft] { return moveTask(c, topLeft); });
  return true;
}

Async<void> CommentLayerModel::moveTask(DocComment comment, QPointF topLeft) {
  const QFuture<void> move = _session->moveComment(comment, topLeft);
  try {
    co_await move;
  } catch (...) {
    // Signals the failed drag, then rethrows so that guardTask gives the notice and lowers _busy.
    emit dragsReset();
    throw;
  }
  if (_session) _session->selectComment(comment.key());
}

void CommentLayerModel::create(double x, double y) {
  if (!_session || _size.isEmpty()) return;
  const QSizeF points = _session->pageSize(_page);
  const double iconW = 20 / points.width();
  const double iconH = 20 / points.height();
  // The click is the icon's centre, while a note is placed by its top-left corner. On a page 500
  // wide the icon's 20 are 0.04, so a click at 300 of a 600 wide view gives 0.5 - 0.02 = 0.48.
  const QPointF topLeft(x / _size.width() - iconW / 2, y / _size.height() - iconH / 2);
  guard([this, topLeft] { return createTask(topLeft); });
}

Async<void> CommentLayerModel::createTask(QPointF topLeft) {
  const QFuture<bool> gate = _screens.ensure(screen());
  const bool granted = co_await gate;
  if (!granted || !_session) co_return;
  const QFuture<std::optional<CommentAction>> shown = _screens.dialog(screen(), std::nullopt, false);
  const std::optional<CommentAction> action = co_await shown;
  // A cancelled dialog, or an action other than a save, creates nothing.
  const auto* save = action ? std::get_if<CommentSave>(&*action) : nullptr;
  if (!save || !_session) co_return;
  const QFuture<std::optional<DocComment>> adding = _session->addComment(_page, topLeft, save->text);
  const std::optional<DocComment> added = co_await adding;
  if (added && _session) _session->selectComment(added->key());
}

}  // namespace folvane::app
