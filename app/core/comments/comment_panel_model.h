// The side panel's list of every comment thread of the document: filtered by
// review state, one card per thread with its replies, a reply field and the
// resolve or reopen action. It follows the session: a new comment revision
// reloads the threads, a new selection shows its card.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <functional>

#include "core/async/async_task.h"
#include "core/comments/comment_screens.h"
#include "core/comments/comment_thread.h"
#include "core/edit_session/edit_session.h"

namespace folvane::app {

enum class CommentFilter { all, open, resolved };

class CommentPanelModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY sessionChanged)
  Q_PROPERTY(QObject* screen READ screen WRITE setScreen NOTIFY sessionChanged)
  Q_PROPERTY(bool loaded READ loaded NOTIFY countsChanged)
  Q_PROPERTY(bool hasThreads READ hasThreads NOTIFY countsChanged)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(QVariantList chips READ chips NOTIFY countsChanged)
  Q_PROPERTY(int filter READ filterIndex WRITE setFilterIndex NOTIFY countsChanged)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY countsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY countsChanged)
  Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectionChanged)
  Q_PROPERTY(QStringList sendingKeys READ sendingKeys NOTIFY sendingChanged)

 public:
  explicit CommentPanelModel(QObject* parent = nullptr, CommentScreens screens = CommentScreens::standard());
  ~CommentPanelModel() override;

  EditSession* session() const { return _session; }
  void setSession(EditSession* session);
  QObject* screen() const { return _screen ? _screen.data() : const_cast<CommentPanelModel*>(this); }
  void setScreen(QObject* screen);

  bool loaded() const { return _threads.has_value(); }
  bool hasThreads() const { return _threads && !_threads->isEmpty(); }
  const QList<CommentThread>& threads() const;
  // The threads that pass the filter, in the session's order.
  QList<CommentThread> shownThreads() const;
  QVariantList rows() const { return _rows; }
  QVariantList chips() const;
  CommentFilter filter() const { return _filter; }
  void setFilter(CommentFilter filter);
  int filterIndex() const { return static_cast<int>(_filter); }
  void setFilterIndex(int index);
  QString emptyTitle() const;
  QString emptyText() const;
  QString selectedKey() const { return _selectedKey; }
  QStringList sendingKeys() const { return QStringList(_sending.begin(), _sending.end()); }
  int loadedRevision() const { return _loadedRevision; }

  // A reply field's text, kept per thread while the panel lives.
  Q_INVOKABLE QString draft(const QString& rootKey) const { return _drafts.value(rootKey); }
  Q_INVOKABLE void setDraft(const QString& rootKey, const QString& text);
  Q_INVOKABLE bool canSend(const QString& rootKey) const;

  // A click on a card: select its root and bring it into view.
  Q_INVOKABLE void select(const QString& rootKey);
  // The footer's send, Enter and Ctrl+Enter: the draft as a reply.
  Q_INVOKABLE void send(const QString& rootKey);
  Q_INVOKABLE void resolve(const QString& rootKey, bool resolved);
  // An entry's "Wijzigen" and "Verwijderen" / "Reactie verwijderen".
  Q_INVOKABLE void edit(const QString& key);
  Q_INVOKABLE void remove(const QString& key);
  // The close button.
  Q_INVOKABLE void close() { emit closeRequested(); }

 signals:
  void sessionChanged();
  void rowsChanged();
  // Chip counts, the filter, the empty state.
  void countsChanged();
  void selectionChanged();
  void sendingChanged();
  // Scroll the page view to the comment's page and rectangle.
  void reveal(int page, const QRectF& rect);
  // Scroll the card of `rootKey` into view (after the next frame).
  void scrollToCard(const QString& rootKey);
  void closeRequested();
  void notice(const QString& text);

 private:
  void onSessionChanged();
  Async<void> loadTask(int revision);
  void rebuild();
  QVariantMap entryRow(const DocComment& c, bool isReply) const;
  std::optional<CommentThread> threadOf(const QString& rootKey) const;
  std::optional<DocComment> commentOf(const QString& key) const;
  bool passes(const CommentThread& t) const;
  // Through the account gate; a failure becomes "label: error".
  Async<bool> signedIn(QString label, std::function<QFuture<void>()> action);
  Async<void> sendTask(CommentThread thread, QString text);
  Async<void> editTask(DocComment comment);

  CommentScreens _screens;
  QPointer<EditSession> _session;
  QPointer<QObject> _screen;
  QMetaObject::Connection _subscription;
  std::optional<QList<CommentThread>> _threads;
  int _loadedRevision = -1;
  std::optional<QString> _lastSelection;
  CommentFilter _filter = CommentFilter::all;
  QString _selectedKey;
  QVariantList _rows;
  QHash<QString, QString> _drafts;
  QSet<QString> _sending;
};

}  // namespace folvane::app
