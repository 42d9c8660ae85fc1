// The state of one viewer screen: its document (through a link), the editing
// session it owns, the page canvas, the thumbnail column, the current tool,
// the leave guard and the Escape chain. The QML screen is a thin view of it.
// The session lives exactly as long as the viewer; the document is closed
// once when the viewer goes, whichever way it goes.
#pragma once

#include <QObject>
#include <QVariantMap>
#include <QPointer>
#include <QWindow>

#include "core/viewer/control_key_watcher.h"
#include "core/edit_session/edit_session.h"
#include "core/viewer/escape_chain.h"
#include "core/viewer/page_canvas_model.h"
#include "core/viewer/thumbnail_column_model.h"
#include "core/viewer/viewer_document_link.h"
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_leave_guard.h"
#include "core/viewer/viewer_tool.h"
#include "core/updates/app_updates.h"

namespace folvane::app {

class ViewerState : public QObject {
  Q_OBJECT
  Q_PROPERTY(folvane::app::PageCanvasModel* canvas READ canvas CONSTANT)
  Q_PROPERTY(folvane::app::EditSession* session READ session NOTIFY documentChanged)
  Q_PROPERTY(folvane::app::ViewerLeaveGuard* leaveGuard READ leaveGuard CONSTANT)
  Q_PROPERTY(folvane::app::ThumbnailColumnModel* thumbnails READ thumbnails NOTIFY thumbnailsChanged)
  Q_PROPERTY(int thumbsGeneration READ thumbsGeneration NOTIFY thumbnailsChanged)
  Q_PROPERTY(int pageCount READ pageCount NOTIFY documentChanged)
  Q_PROPERTY(QString documentName READ documentName NOTIFY documentChanged)
  Q_PROPERTY(QString title READ title NOTIFY documentChanged)
  Q_PROPERTY(QObject* pagesRenderer READ pagesRenderer NOTIFY documentChanged)
  Q_PROPERTY(QObject* thumbsRenderer READ thumbsRenderer NOTIFY documentChanged)
  Q_PROPERTY(QString tool READ toolName NOTIFY toolChanged)
  Q_PROPERTY(bool showThumbs READ showThumbs NOTIFY showThumbsChanged)
  Q_PROPERTY(folvane::app::ViewerFlows* flows READ flows CONSTANT)

 public:
  explicit ViewerState(QObject* parent = nullptr);
  ~ViewerState() override;

  // The document this viewer shows; unsaved: it starts with unsaved changes
  // (a merge result without a file). The viewer's editing session is made
  // anew for it, on `doc` when the viewer has the open document itself.
  void setDocument(ViewerDocumentLink link, bool unsaved = false, PdfDocument* doc = nullptr,
                   EditSession::Services services = EditSession::Services::standard());
  // The same for a document the open flow hands over (an OpenedDocument or a
  // PdfDocument); the viewer closes it when it goes.
  Q_INVOKABLE void attach(QObject* document, bool unsaved);

  PageCanvasModel* canvas() const { return canvas_; }
  EditSession* session() const { return session_; }
  ViewerLeaveGuard* leaveGuard() const { return guard_; }
  ThumbnailColumnModel* thumbnails() const { return thumbnails_; }
  int thumbsGeneration() const { return thumbsGeneration_; }
  int pageCount() const { return static_cast<int>(link_.pages.size()); }
  QString documentName() const { return link_.name; }
  QString title() const { return link_.title.isEmpty() ? link_.name : link_.title; }
  QObject* pagesRenderer() const { return link_.pagesRenderer; }
  QObject* thumbsRenderer() const { return link_.thumbsRenderer; }
  ViewerTool tool() const { return tool_; }
  QString toolName() const;
  void setTool(ViewerTool tool);
  bool showThumbs() const { return showThumbs_; }
  EscapeChain& escapeChain() { return escape_; }
  ViewerFlows* flows() const { return flows_; }
  // The viewer started with unsaved changes (a merge result).
  bool unsaved() const { return unsaved_; }
  // The document took a new file: name and title follow.
  void followLocation();
  // The pages were put in a new order: the layout and the thumbnail column
  // are made anew, and page `target` (when not negative) is shown at once.
  void pagesReordered(int target);

  // Ctrl+B and the toolbar's toggle.
  Q_INVOKABLE void toggleThumbs();
  // Escape: the first step of the chain that applies.
  Q_INVOKABLE void escape();
  // Back button, Ctrl+W: leave through the unsaved-changes guard.
  Q_INVOKABLE void leave(folvane::app::ViewerLeaveGuard::LeaveWay way);
  // Closing this window asks first while this viewer has unsaved work.
  Q_INVOKABLE void guardWindow(QWindow* window);
  // Figures of the page cache for measurements: requests, rendersStarted,
  // peakBytes and budgetBytes.
  Q_INVOKABLE QVariantMap pageCacheFigures() const;
  // Pixel width of the page's cached picture; 0 when there is none.
  Q_INVOKABLE int pageImageWidth(int page) const;
  // The viewer goes: the session is disposed and the document closed once.
  Q_INVOKABLE void dispose();
  // The viewer's update guard: whether the program may close for an update.
  // False when the viewer is gone or a save or print runs (with a notice);
  // with unsaved work, the answer of the save-or-discard question; else true.
  QFuture<bool> prepareUpdate();

 signals:
  void documentChanged();
  void thumbnailsChanged();
  void toolChanged();
  void showThumbsChanged();
  // A transient message at the bottom of the viewer.
  void notice(const QString& text);

 private:
  void makeThumbnails();
  void addUpdateGuard();
  void removeUpdateGuard();

  ViewerDocumentLink link_;
  EditSession* session_;
  ViewerLeaveGuard* guard_;
  PageCanvasModel* canvas_;
  ControlKeyWatcher* ctrl_;
  ThumbnailColumnModel* thumbnails_ = nullptr;
  int thumbsGeneration_ = 0;
  ViewerTool tool_ = ViewerTool::read;
  bool showThumbs_ = true;
  EscapeChain escape_;
  ViewerFlows* flows_;
  bool unsaved_ = false;
  std::optional<AppUpdates::GuardId> updateGuard_;
};

}  // namespace folvane::app
