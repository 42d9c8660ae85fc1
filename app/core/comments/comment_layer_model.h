// The comments of one rendered page as markers: sticky notes always, markup
// comments while the comment tool is active. A tap opens a comment (in the
// viewer's side panel when it offers one, else in the dialog), the comment
// tool's click on the page writes a new note there, and one's own notes can
// be dragged. One action at a time; a failure becomes a notice.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariantList>
#include <functional>

#include "core/async/async_task.h"
#include "core/comments/comment_screens.h"
#include "core/comments/comment_thread.h"
#include "core/edit_session/edit_session.h"

namespace folvane::app {

// One marker as drawn: the hit box in pixels and what the marker shows.
struct CommentMarkerBox {
  DocComment comment;
  QString id;    // page, index and rectangle: a moved or renumbered note is a new marker
  QRectF box;    // pixels; a note's box is at least 24 x 24 around its centre
  double size;   // the drawn marker's side
  bool resolved = false;
  int replies = 0;
  bool mayDrag = false;
};

class CommentLayerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::EditSession* session READ session WRITE setSession NOTIFY sessionChanged)
  Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(double pageWidth READ pageWidth WRITE setPageWidth NOTIFY sizeChanged)
  Q_PROPERTY(double pageHeight READ pageHeight WRITE setPageHeight NOTIFY sizeChanged)
  Q_PROPERTY(bool readTool READ readTool WRITE setReadTool NOTIFY toolsChanged)
  Q_PROPERTY(bool commentTool READ commentTool WRITE setCommentTool NOTIFY toolsChanged)
  Q_PROPERTY(bool threadsInPanel READ threadsInPanel WRITE setThreadsInPanel NOTIFY toolsChanged)
  Q_PROPERTY(QObject* screen READ screen WRITE setScreen NOTIFY screenChanged)
  Q_PROPERTY(QVariantList markers READ markerRows NOTIFY markersChanged)
  Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectionChanged)
  Q_PROPERTY(bool interactive READ interactive NOTIFY toolsChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  static constexpr int kStartDelayMs = 250;

  explicit CommentLayerModel(QObject* parent = nullptr, CommentScreens screens = CommentScreens::standard());
  ~CommentLayerModel() override;

  EditSession* session() const { return _session; }
  void setSession(EditSession* session);
  int page() const { return _page; }
  void setPage(int page);
  double pageWidth() const { return _size.width(); }
  void setPageWidth(double width);
  double pageHeight() const { return _size.height(); }
  void setPageHeight(double height);
  bool readTool() const { return _readTool; }
  void setReadTool(bool on);
  bool commentTool() const { return _commentTool; }
  void setCommentTool(bool on);
  bool threadsInPanel() const { return _threadsInPanel; }
  void setThreadsInPanel(bool on);
  // The screen the dialogs belong to (the layer's item); the model itself
  // when none is given.
  QObject* screen() const { return _screen ? _screen.data() : const_cast<CommentLayerModel*>(this); }
  void setScreen(QObject* screen);
  bool interactive() const { return _readTool || _commentTool; }
  bool busy() const { return _busy; }
  QString selectedKey() const { return _selectedKey; }

  const QList<DocComment>& comments() const { return _comments; }
  const QList<CommentMarkerBox>& markerBoxes() const { return _markers; }
  QVariantList markerRows() const;
  bool startPending() const { return _startTimer.isActive(); }

  // The hover tooltip of the marker of `key`, made when it is shown: the
  // byline, then state, replies and the text.
  Q_INVOKABLE QString tooltipTitle(const QString& key) const;
  Q_INVOKABLE QString tooltipText(const QString& key) const;

  // A tap on the marker of `key`.
  Q_INVOKABLE void open(const QString& key);
  // The end of a drag of `key` by (dx, dy) pixels: true when the note moves
  // (more than 2 pixels), false when it snaps back.
  Q_INVOKABLE bool drop(const QString& key, double dx, double dy);
  // The comment tool's click at (x, y) pixels: a new note centred there.
  Q_INVOKABLE void create(double x, double y);

 signals:
  void sessionChanged();
  void pageChanged();
  void sizeChanged();
  void toolsChanged();
  void screenChanged();
  void markersChanged();
  void selectionChanged();
  void busyChanged();
  // Open the thread of `key` in the side panel (only with threadsInPanel).
  void showThread(const QString& key);
  // A floating notice for 4 seconds, replacing the one shown.
  void notice(const QString& text);
  // A move failed: dragged markers return to their places.
  void dragsReset();

 private:
  void subscribe();
  void startLoading();
  void reload();
  Async<void> listTask(QFuture<QList<DocComment>> listing, quint64 request);
  void onSessionChanged();
  void followSelection();
  void rebuild();
  std::optional<DocComment> find(const QString& key) const;
  void guard(std::function<Async<void>()> action);
  Async<void> guardTask(std::function<Async<void>()> action);
  Async<void> openTask(DocComment comment);
  Async<void> moveTask(DocComment comment, QPointF topLeft);
  Async<void> createTask(QPointF topLeft);

  CommentScreens _screens;
  QPointer<EditSession> _session;
  QMetaObject::Connection _subscription;
  int _page = -1;
  QSizeF _size;
  bool _readTool = false;
  bool _commentTool = false;
  bool _threadsInPanel = false;
  QPointer<QObject> _screen;
  QTimer _startTimer;
  quint64 _request = 0;
  QList<DocComment> _comments;
  QList<CommentMarkerBox> _markers;
  QVariantList _rows;
  QString _selectedKey;
  bool _busy = false;
};

}  // namespace folvane::app
