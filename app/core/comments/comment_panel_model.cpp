/*
 * Turns the session's comment threads into plain rows for the side panel and carries the panel's
 * actions back to the session. A session change reaches onSessionChanged, which starts loadTask
 * when the comment revision has moved; the loaded threads then pass the filter in rebuild and come
 * out as rows. Rows carry only keys, so an action first looks its comment up again in the loaded
 * threads. Replies, state changes, edits and deletions go through signedIn and leave the thread
 * list alone: it changes only by a load or a switch of session.
 */
#include "core/comments/comment_panel_model.h"

#include "core/async/failure_text.h"
#include "core/comments/comment_dates.h"
#include "core/comments/comment_visuals.h"

namespace folvane::app {

namespace {

// threads() returns a reference, so the empty list it gives before the first load has to outlive
// the call.
const QList<CommentThread>& noThreads() {
  static const QList<CommentThread> none;
  return none;
}

QString filterLabel(CommentFilter f) {
  switch (f) {
    case CommentFilter::all:
      return QStringLiteral("Alle");
    case CommentFilter::open:
      return QStringLiteral("Open");
    case CommentFilter::resolved:
      return QStringLiteral("Opgelost");
  }
  return {};
}

}  // namespace

CommentPanelModel::CommentPanelModel(QObject* parent, CommentScreens screens)
    : QObject(parent), _screens(std::move(screens)) {}

CommentPanelModel::~CommentPanelModel() { disconnect(_subscription); }

void CommentPanelModel::setSession(EditSession* session) {
  if (_session == session) return;
  disconnect(_subscription);
  _session = session;
  _threads.reset();
  // Revision numbers belong to one session. Without this reset, a new session that happens to
  // share the old one's number would not be loaded.
  _loadedRevision = -1;
  // A selection already present in the new session then counts as new, and its card is scrolled
  // to.
  _lastSelection.reset();
  emit sessionChanged();
  // Runs with no threads loaded, so the old session's cards disappear at once instead of staying
  // until the new load ends.
  rebuild();
  if (!_session) return;
  _subscription = connect(_session, &EditSession::changed, this, &CommentPanelModel::onSessionChanged);
  // The signal reports later changes only; this call picks up the state the session is in now.
  onSessionChanged();
}

void CommentPanelModel::setScreen(QObject* screen) {
  if (_screen == screen) return;
  _screen = screen;
  emit sessionChanged();
}

const QList<CommentThread>& CommentPanelModel::threads() const { return _threads ? *_threads : noThreads(); }

bool CommentPanelModel::passes(const CommentThread& t) const {
  switch (_filter) {
    case CommentFilter::all:
      return true;
    case CommentFilter::open:
      return !t.resolved();
    case CommentFilter::resolved:
      return t.resolved();
  }
  return true;
}

QList<CommentThread> CommentPanelModel::shownThreads() const {
  QList<CommentThread> shown;
  for (const CommentThread& t : threads()) {
    if (passes(t)) shown.append(t);
  }
  return shown;
}

// --- following the session

void CommentPanelModel::onSessionChanged() {
  if (!_session || _session->disposed()) return;
  if (_session->commentsRevision() != _loadedRevision) loadTask(_session->commentsRevision());
  const std::optional<QString> s = _session->selectedCommentKey();
  const QString key = s.value_or(QString());
  if (key != _selectedKey) {
    _selectedKey = key;
    emit selectionChanged();
  }
  // The session also signals changes that have nothing to do with the selection. Without this
  // check each of them would scroll the panel back to the selected card.
  if (s == _lastSelection) return;
  _lastSelection = s;
  if (!s) return;
  // A hidden card can't be scrolled to. Selecting a resolved thread while the filter is on open
  // therefore switches to all, and setFilter rebuilds the rows before the scroll signal goes out.
  if (const auto thread = threadOf(*s); thread && !passes(*thread)) setFilter(CommentFilter::all);
  emit scrollToCard(*s);
}

Async<void> CommentPanelModel::loadTask(int revision) {
  // Recorded before the wait, so further change signals with the same revision don't start a
  // second load.
  _loadedRevision = revision;
  const QFuture<QList<CommentThread>> loading = _session->commentThreads();
  const QList<CommentThread> found = co_await loading;
  // A later change started a later load; its answer wins.
  if (!_session || _session->commentsRevision() != revision) co_return;
  const bool first = !_threads;
  _threads = found;
  rebuild();
  // A selection made before the first load had no card to scroll to, so the signal is repeated
  // here. Later loads don't scroll and leave the reader's place alone.
  if (first && !_selectedKey.isEmpty()) emit scrollToCard(_selectedKey);
}

void CommentPanelModel::setFilter(CommentFilter filter) {
  if (_filter == filter) return;
  _filter = filter;
  rebuild();
}

void CommentPanelModel::setFilterIndex(int index) {
  // The cast below is valid only within the enum, whose last value is resolved; an index of -1 or
  // 3 is ignored.
  if (index < 0 || index > static_cast<int>(CommentFilter::resolved)) return;
  setFilter(static_cast<CommentFilter>(index));
}

// --- what is shown

QVariantList CommentPanelModel::chips() const {
  int open = 0;
  int resolved = 0;
  for (const CommentThread& t : threads()) (t.resolved() ? resolved : open) += 1;
  // Indexed by the filter's numeric value, so the order must match CommentFilter. The counts
  // ignore the current filter: five threads with two resolved give 5, 3 and 2 on every setting.
  const int counts[] = {open + resolved, open, resolved};
  QVariantList out;
  for (const CommentFilter f : {CommentFilter::all, CommentFilter::open, CommentFilter::resolved}) {
    const int i = static_cast<int>(f);
    out.append(QVariantMap{{QStringLiteral("filter"), i},
                           {QStringLiteral("label"), filterLabel(f) + QStringLiteral("  ") + QString::number(counts[i])},
                           {QStringLiteral("current"), f == _filter}});
  }
  return out;
}

// Follows the filter, not whether a card passes it, so it also returns text while cards are shown.
// Threads that aren't loaded yet count as none; loaded() tells the two apart.
QString CommentPanelModel::emptyTitle() const {
  if (!hasThreads()) return QStringLiteral("Nog geen opmerkingen");
  if (_filter == CommentFilter::open) return QStringLiteral("Alles is opgelost");
  if (_filter == CommentFilter::resolved) return QStringLiteral("Niets opgelost");
  return {};
}

QString CommentPanelModel::emptyText() const {
  if (!hasThreads()) return QStringLiteral("Klik op een plek in het document om daar een opmerking achter te laten.");
  if (_filter == CommentFilter::open) return QStringLiteral("Er staan geen open opmerkingen meer in dit document.");
  if (_filter == CommentFilter::resolved) return QStringLiteral("Nog geen enkele opmerking is als opgelost gemarkeerd.");
  return {};
}

QVariantMap CommentPanelModel::entryRow(const DocComment& c, bool isReply) const {
  QString date;
  if (const auto when = c.when()) {
    date = friendlyDate(*when);
  } else if (c.date) {
    // A date that gives no point in time is shown as the raw text it came with.
    date = *c.date;
  }
  // Initials and colour get the empty name, not the "Onbekend" label, so an unknown author shows
  // "?" on the neutral colour instead of "ON".
  const QString author = c.author.value_or(QString());
  return {{QStringLiteral("key"), c.key()},
          {QStringLiteral("author"), c.author ? *c.author : QStringLiteral("Onbekend")},
          {QStringLiteral("initials"), commentInitials(author)},
          {QStringLiteral("color"), commentAvatarColor(author)},
          {QStringLiteral("date"), date},
          {QStringLiteral("text"), c.text.trimmed()},
          {QStringLiteral("mine"), c.isMine()},
          {QStringLiteral("deleteLabel"),
           isReply ? QStringLiteral("Reactie verwijderen") : QStringLiteral("Verwijderen")}};
}

void CommentPanelModel::rebuild() {
  QVariantList rows;
  int lastPage = -1;
  for (const CommentThread& t : shownThreads()) {
    // A heading starts whenever the page differs from the previous card's, which relies on the
    // session's order keeping a page's threads together. Pages 0, 0 and 2 give "PAGINA 1" with two
    // cards, then "PAGINA 3" with one.
    if (t.root.page != lastPage) {
      rows.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("page")},
                              {QStringLiteral("key"), QStringLiteral("page:") + QString::number(t.root.page)},
                              {QStringLiteral("label"), QStringLiteral("PAGINA ") + QString::number(t.root.page + 1)}});
      lastPage = t.root.page;
    }
    QVariantList replies;
    for (const DocComment& r : t.replies) replies.append(entryRow(r, true));
    QString summary;
    // Replies that carry a review state are not in this list, so they neither count towards the
    // three nor appear as the last author.
    if (t.replies.size() >= 3) {
      summary = QString::number(t.replies.size()) + QStringLiteral(" reacties · laatste van ") +
                t.replies.last().author.value_or(QStringLiteral("onbekend"));
    }
    rows.append(QVariantMap{
        {QStringLiteral("kind"), QStringLiteral("card")},
        {QStringLiteral("key"), t.root.key()},
        {QStringLiteral("root"), entryRow(t.root, false)},
        {QStringLiteral("resolved"), t.resolved()},
        {QStringLiteral("atMarkup"), !t.root.isNote},
        {QStringLiteral("replies"), replies},
        {QStringLiteral("replySummary"), summary},
        {QStringLiteral("resolvedBy"),
         t.resolved() ? QStringLiteral("Opgelost door ") + t.stateReply->byline() : QString()}});
  }
  // Sent even when the rows stay equal: going from all to open with nothing resolved keeps the
  // same cards but moves the current chip.
  emit countsChanged();
  // Equal rows are not announced, so the view keeps its cards.
  if (rows == _rows) return;
  _rows = rows;
  emit rowsChanged();
}

std::optional<CommentThread> CommentPanelModel::threadOf(const QString& rootKey) const {
  for (const CommentThread& t : threads()) {
    if (t.root.key() == rootKey) return t;
  }
  return std::nullopt;
}

// Finds roots and plain replies, the comments that have an entry of their own; a reply that
// carries a state is not found.
std::optional<DocComment> CommentPanelModel::commentOf(const QString& key) const {
  for (const CommentThread& t : threads()) {
    if (t.root.key() == key) return t.root;
    for (const DocComment& r : t.replies) {
      if (r.key() == key) return r;
    }
  }
  return std::nullopt;
}

// --- actions

void CommentPanelModel::setDraft(const QString& rootKey, const QString& text) {
  if (text.isEmpty()) {
    _drafts.remove(rootKey);
  } else {
    _drafts.insert(rootKey, text);
  }
}

bool CommentPanelModel::canSend(const QString& rootKey) const {
  // A draft of only spaces can't be sent, and neither can a second reply while the thread's first
  // is under way.
  return !_drafts.value(rootKey).trimmed().isEmpty() && !_sending.contains(rootKey);
}

void CommentPanelModel::select(const QString& rootKey) {
  const auto thread = threadOf(rootKey);
  if (!thread || !_session) return;
  // The selected key isn't set here; it follows from the session in onSessionChanged.
  _session->selectComment(rootKey);
  emit reveal(thread->root.page, thread->root.rect);
}

// True only when the action ran and finished without an exception. A refused gate gives false
// without a notice.
Async<bool> CommentPanelModel::signedIn(QString label, std::function<QFuture<void>()> action) {
  const QFuture<bool> gate = _screens.ensure(screen());
  const bool granted = co_await gate;
  // The session can go away while the gate is open, and the actions use it without a check of
  // their own.
  if (!granted || !_session) co_return false;
  const QFuture<void> work = action();
  std::exception_ptr failure;
  try {
    co_await work;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) emit notice(label + QStringLiteral(": ") + failureText(failure));
  co_return !failure;
}

void CommentPanelModel::send(const QString& rootKey) {
  const auto thread = threadOf(rootKey);
  if (!thread || !canSend(rootKey)) return;
  sendTask(*thread, _drafts.value(rootKey).trimmed());
}

Async<void> CommentPanelModel::sendTask(CommentThread thread, QString text) {
  const QString key = thread.root.key();
  _sending.insert(key);
  emit sendingChanged();
  // Every step is a named local: nothing temporary lives across a wait.
  const std::function<QFuture<void>()> reply = [this, root = thread.root, text] {
    return _session->replyToComment(root, text);
  };
  const QFuture<bool> step = signedIn(QStringLiteral("Reageren mislukt"), reply);
  const bool sent = co_await step;
  _sending.remove(key);
  // A failed or refused reply keeps its draft for another try. Both sets are updated before the
  // signal, so listeners see the final state.
  if (sent) _drafts.remove(key);
  emit sendingChanged();
}

void CommentPanelModel::resolve(const QString& rootKey, bool resolved) {
  const auto thread = threadOf(rootKey);
  if (!thread) return;
  // The root is captured as a copy, because a load during the gate can replace the thread list.
  signedIn(resolved ? QStringLiteral("Markeren als opgelost mislukt") : QStringLiteral("Heropenen mislukt"),
           [this, root = thread->root, resolved] { return _session->setCommentResolved(root, resolved); });
}

void CommentPanelModel::remove(const QString& key) {
  const auto comment = commentOf(key);
  if (!comment) return;
  signedIn(QStringLiteral("Verwijderen mislukt"), [this, c = *comment] { return _session->deleteComment(c); });
}

void CommentPanelModel::edit(const QString& key) {
  const auto comment = commentOf(key);
  if (!comment) return;
  editTask(*comment);
}

Async<void> CommentPanelModel::editTask(DocComment comment) {
  const QFuture<std::optional<CommentAction>> shown = _screens.dialog(screen(), comment, false);
  const std::optional<CommentAction> action = co_await shown;
  // A dialog closed without an action ends here, before the account gate is asked.
  if (!action) co_return;
  const std::function<QFuture<void>()> change = [this, comment, action] {
    // Whatever is not a save is carried out as a deletion.
    if (const auto* save = std::get_if<CommentSave>(&*action)) return _session->setCommentText(comment, save->text);
    return _session->deleteComment(comment);
  };
  const QFuture<bool> step = signedIn(QStringLiteral("Opmerking wijzigen mislukt"), change);
  co_await step;
}

}  // namespace folvane::app
