// The state of one viewer screen: its document (through a link), the editing
// session it owns, the page canvas, the thumbnail column, the current tool,
// the leave guard and the Escape chain. The QML screen is a thin view of it.
// The session lives exactly as long as the viewer; the document is closed
// once when the viewer goes, whichever way it goes.
#pragma once

#include <QObject>
#include <QRectF>
#include <QVariantList>
#include <QVariantMap>
#include <QPointer>
#include <QWindow>

#include "core/viewer/control_key_watcher.h"
#include "core/async/async_task.h"
#include "core/document_search/document_search.h"
#include "core/edit_session/edit_session.h"
#include "core/viewer/escape_chain.h"
#include "core/viewer/page_canvas_model.h"
#include "core/viewer/thumbnail_column_model.h"
#include "core/viewer/viewer_document_link.h"
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_leave_guard.h"
#include "core/viewer/viewer_tool.h"
#include "core/merge/file_picker.h"
#include "core/updates/app_updates.h"

namespace folvane::app {

// The outside services the viewer's editing operations call; tests replace
// them with fakes.
struct ViewerServices {
  PermissionCheck can;
  // The text between two points of a page (page fractions), or the whole
  // page's text when `all` is set.
  std::function<QFuture<PdfTextSelection>(quint32 handle, int page, QPointF from, QPointF to, bool all)> selectText;
  // The system clipboard's plain text (none when it holds no text), and
  // writing it.
  std::function<std::optional<QString>()> readClipboard;
  std::function<void(const QString&)> writeClipboard;
  // The signature library's items in library order, and the sign panel's
  // arming and drawing of a new signature.
  std::function<QList<Signature>()> signatures;
  std::function<QFuture<bool>(EditSession*, const Signature&)> armSaved;
  std::function<void(EditSession*)> createNew;
  // The font lookup new text adopts the document's style with.
  EditSession::DocumentFontLookup documentFont;
  // One page's search hits; none: the core's page search of the document.
  DocumentSearch::SearchPage searchPage;
  static ViewerServices standard();
};

// The viewer's text selection: one page, its rectangles in page fractions
// (left, top, right, bottom as a QRectF from the top-left origin) and text.
struct TextSelection {
  int page = 0;
  QList<QRectF> rects;
  QString text;
};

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
  Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
  Q_PROPERTY(QString lockedMessage READ _lockedMessage NOTIFY documentChanged)
  Q_PROPERTY(QObject* imagePicker READ imagePicker CONSTANT)
  Q_PROPERTY(int selectionPage READ selectionPage NOTIFY selectionChanged)
  Q_PROPERTY(QVariantList selectionRects READ selectionRects NOTIFY selectionChanged)
  Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
  Q_PROPERTY(bool searchOpen READ searchOpen NOTIFY searchOpenChanged)
  // The status overlay: the pill while an item is armed, the bar while a
  // pending placement is selected (not while a box is typed in).
  Q_PROPERTY(QVariantMap pill READ pill NOTIFY statusChanged)
  Q_PROPERTY(QVariantMap selectionBar READ selectionBar NOTIFY statusChanged)
  Q_PROPERTY(QObject* search READ searchObject NOTIFY searchOpenChanged)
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
  // The width of a page in points (0 for no such page).
  Q_INVOKABLE double pageWidthPt(int page) const {
    return page >= 0 && page < pageCount() ? link_.pages[static_cast<size_t>(page)].width : 0;
  }
  ViewerTool tool() const { return tool_; }
  QString toolName() const;
  void setTool(ViewerTool tool);
  bool disposed() const { return disposed_; }
  double windowWidth() const { return windowWidth_; }
  void setWindowWidth(double width);
  bool wide() const { return windowWidth_ >= 760; }
  void setServices(ViewerServices services) { services_ = std::move(services); }
  const ViewerServices& services() const { return services_; }
  QmlFilePicker* imagePicker() const { return imagePicker_; }

  // --- tools (the tool is changed only through these and the Escape chain)
  // Switches to a tool by the gating rules: a missing permission refuses
  // silently, a lock that cannot be lifted with a message.
  QFuture<void> _setTool(ViewerTool tool);
  Q_INVOKABLE void chooseTool(const QString& name);
  // Digit keys 1 to 9: arm the n-th saved signature (n from 1).
  QFuture<void> _armSignature(int n);
  Q_INVOKABLE void armSignature(int n) { _armSignature(n); }
  // The file dialog, then the picked image armed for placing.
  QFuture<void> _pickImage();
  // The message when the document's lock refuses a tool.
  QString _lockedMessage() const;
  // The lock of the tools: whether a tool may be used on this document.
  Q_INVOKABLE bool toolAllowedForLock(const QString& name) const;
  // Makes the document editable when it may become so; answers whether it is.
  QFuture<bool> _ensureEditable();
  // Offers to remove the signatures of a signed document; answers whether
  // they were removed.
  QFuture<bool> _unlockSigned(bool editing);
  // The sign panel: the saved signatures' names, and arming one of them.
  Q_INVOKABLE QStringList signatureNames() const;
  Q_INVOKABLE void armSaved(int index);
  // The narrow sign sheet was closed.
  Q_INVOKABLE void signSheetClosed();
  // A click with the text tool on free page area (page fractions): a new
  // text box there, typed in at once; nothing while typing is under way or
  // has just ended (the click that ended it).
  Q_INVOKABLE void addTextAt(int page, double x, double y);
  // A click with the text tool on a page drawn width × height pixels, at
  // page fractions (x, y), that no hotspot of the page's text took: the
  // page's text blocks are read first (the page may not have read them
  // yet); on a block it opens that block's editor, elsewhere it makes a
  // new text box (addTextAt). A later click, another tool or an edit begun
  // meanwhile drops it.
  Q_INVOKABLE void textToolClick(int page, double x, double y, double width, double height);

  // --- text selection, copy and paste
  const std::optional<TextSelection>& selection() const { return selection_; }
  int selectionPage() const { return selection_ ? selection_->page : -1; }
  QVariantList selectionRects() const;
  QString selectionText() const { return selection_ ? selection_->text : QString(); }
  // A drag on a page in the read tool: started at, and now at, a position
  // on a page drawn at width × height.
  Q_INVOKABLE void selStart(int page, double x, double y, double width, double height);
  Q_INVOKABLE void selUpdate(int page, double x, double y, double width, double height);
  QFuture<void> _requestSelection(bool all = false);
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void selectAll();
  // The selection menu's choice ("copy" or "find").
  Q_INVOKABLE void selectionMenuChosen(const QString& value);
  QFuture<void> _copy(bool cut = false);
  QFuture<void> _paste();
  Q_INVOKABLE void copy() { _copy(false); }
  Q_INVOKABLE void cut() { _copy(true); }
  Q_INVOKABLE void paste() { _paste(); }
  // Where an item on the page sits: (clamp(x / width), clamp(y / height)).
  static QPointF frac(QPointF position, QSizeF size);

  // Ctrl+D, Delete and Ctrl+Z on pending items; a failed undo is toasted.
  Q_INVOKABLE void duplicateSelected();
  Q_INVOKABLE void removeSelected();
  Q_INVOKABLE void undo();

  QVariantMap pill() const;
  QVariantMap selectionBar() const;
  // The compact text controls of the selected box.
  Q_INVOKABLE void setSelectedTextSize(bool larger);
  Q_INVOKABLE void toggleSelectedBold();
  Q_INVOKABLE void setSelectedColor(int dot);
  Q_INVOKABLE void startTypingSelected();

  // --- search and reveal
  DocumentSearch* search();
  // The open search runs again after the document changed (save, edits).
  void refreshSearch();
  QObject* searchObject() { return searchOpen_ ? search() : search_; }
  bool searchOpen() const { return searchOpen_; }
  // How far down the page area the open search panel reaches (its list
  // included): a hit brought into view comes below it.
  Q_INVOKABLE void setSearchCover(double bottom) { searchCover_ = bottom; }
  const QString& lastQuery() const { return lastQuery_; }
  Q_INVOKABLE void openSearch();
  Q_INVOKABLE void closeSearch();
  Q_INVOKABLE void findNext(bool back = false);
  Q_INVOKABLE void revealArea(int page, const QRectF& rect);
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
  // After the viewer's first frame: new text takes the document's dominant
  // font and size (read in the background), and a document whose form the
  // core left out says so in a notice.
  Q_INVOKABLE void firstFrameShown();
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
  void windowWidthChanged();
  void statusChanged();
  void selectionChanged();
  void searchOpenChanged();
  // After the next frame the search panel puts `query` in its field and
  // runs it (nothing when empty), then focuses its field.
  void searchFieldRequested(const QString& query);
  // Show the sign panel as a bottom sheet (narrow window).
  void signSheetRequested();

 private:
  void makeThumbnails();
  void addUpdateGuard();
  void removeUpdateGuard();
  void toast(const QString& text) { emit notice(text); }
  void syncTool();
  void accountChanged();
  void addEditingEscapeSteps();
  Async<void> setToolTask(ViewerTool tool);
  Async<void> armSignatureTask(int n);
  Async<void> pickImageTask();
  Async<void> requestSelectionTask();
  Async<void> copyTask(bool cut);
  Async<void> pasteTask();
  Async<void> undoTask();
  Async<void> textToolClickTask(quint64 click, int page, QPointF at, QSizeF size);
  double pasteHeight(int page) const;

  ViewerDocumentLink link_;
  EditSession* session_;
  ViewerLeaveGuard* guard_;
  PageCanvasModel* canvas_;
  ControlKeyWatcher* ctrl_;
  ThumbnailColumnModel* thumbnails_ = nullptr;
  int thumbsGeneration_ = 0;
  ViewerTool tool_ = ViewerTool::read;
  quint64 textClicks_ = 0;  // counts the text tool's clicks on pages
  bool showThumbs_ = true;
  EscapeChain escape_;
  ViewerFlows* flows_;
  bool unsaved_ = false;
  std::optional<AppUpdates::GuardId> updateGuard_;
  bool disposed_ = false;
  double windowWidth_ = 1280;
  ViewerServices services_ = ViewerServices::standard();
  QmlFilePicker* imagePicker_;
  QMetaObject::Connection accountConnection_;

  std::optional<TextSelection> selection_;
  std::optional<int> selPage_;
  QPointF selFrom_, selTo_;
  bool selBusy_ = false;
  bool selAgain_ = false;
  // Counts the selections begun or cleared: an answer asked for before the
  // latest is stale even on the same page.
  quint64 selGeneration_ = 0;
  bool selAll_ = false;  // what was asked last: the whole page's text

  DocumentSearch* search_ = nullptr;
  bool searchOpen_ = false;
  double searchCover_ = 0;
  QString lastQuery_;
};

}  // namespace folvane::app
