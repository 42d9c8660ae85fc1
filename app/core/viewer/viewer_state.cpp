/*
 * Wires the helpers of one viewer together and swaps the parts bound to a document. Canvas, guard,
 * flows and key watcher are made once in the constructor; setDocument replaces the session and the
 * thumbnail model each time. link_ is the shared hub: its pages lay out canvas and thumbnails,
 * whose visible ranges go back through its showPages and showThumbs callbacks. Requests to leave
 * pass through guard_, and dispose ends the whole arrangement.
 */
#include "core/viewer/viewer_state.h"

#include "core/account/kestrow_auth.h"
#include "core/async/when_finished.h"
#include "core/document/pdf_document.h"
#include "core/viewer/window_close_guard.h"

namespace folvane::app {
ViewerState::ViewerState(QObject* parent)
    : QObject(parent),
      session_(new EditSession(nullptr, false, this)),
      guard_(new ViewerLeaveGuard(session_, QString(), [this] {
        // link_ is read when the guard calls this, so the document linked last is the one closed;
        // before the first setDocument the callback is empty and nothing happens.
        if (link_.close) link_.close();
      }, this)),
      canvas_(new PageCanvasModel(this)),
      ctrl_(new ControlKeyWatcher(this)),
      flows_(new ViewerFlows(this, this)),
      imagePicker_(new QmlFilePicker(this)) {
  // "Opslaan" in the unsaved-changes question runs the viewer's own save.
  guard_->setSaveHandler([this](ViewerLeaveGuard::SaveDone done) {
    whenFinished(flows_->saveFlow(), this, [done = std::move(done)](const QFuture<void>&) { done(std::nullopt); });
  });
  // Looked up on each call because setDocument replaces session_; without a document the path is
  // empty.
  imagePicker_->setDocumentPath([this] { return session_ && session_->doc() ? session_->doc()->pathInFolder() : QString(); });
  connect(ctrl_, &ControlKeyWatcher::downChanged, canvas_, &PageCanvasModel::setCtrlDown);
  connect(guard_, &ViewerLeaveGuard::notice, this, &ViewerState::notice);
  connect(canvas_, &PageCanvasModel::visiblePagesChanged, this, [this](int first, int last) {
    if (link_.showPages) link_.showPages(pageSpan(first, last));
  });
  escape_.add(EscapeRank::leave, [this] {
    // Returning false declines the key, so that in any other tool Escape is left to another step.
    if (tool_ != ViewerTool::read) return false;
    guard_->requestLeave(ViewerLeaveGuard::Escape);
    return true;
  });
  escape_.add(EscapeRank::backToRead, [this] {
    // This step takes the key unconditionally: with the text tool, leave declines and the viewer
    // goes back to read.
    setTool(ViewerTool::read);
    return true;
  });
  addEditingEscapeSteps();
  connect(session_, &EditSession::changed, this, &ViewerState::syncTool);
  // Kept so that dispose can cut it: the account service is shared by the whole program and may
  // signal while a disposed viewer still exists.
  accountConnection_ = connect(&KestrowAuth::instance(), &KestrowAuth::changed, this, &ViewerState::accountChanged);
  addUpdateGuard();
}

ViewerState::~ViewerState() { dispose(); }

void ViewerState::setDocument(ViewerDocumentLink link, bool unsaved, PdfDocument* doc,
                              EditSession::Services services) {
  link_ = std::move(link);
  unsaved_ = unsaved;
  // The former session is disposed only after the guard has the new one and the old search is
  // gone, so that neither is left working on a disposed session.
  EditSession* former = session_;
  session_ = new EditSession(doc, unsaved, this, std::move(services));
  connect(session_, &EditSession::changed, this, &ViewerState::syncTool);
  // A redaction may take words out of the title: the toolbar follows.
  if (doc) connect(doc, &PdfDocument::titleChanged, this, &ViewerState::followLocation);
  // The trust answer on the signers may come after the document opened.
  if (doc) {
    connect(doc, &PdfDocument::signatureStateChanged, flows_, &ViewerFlows::locksChanged, Qt::UniqueConnection);
  }
  guard_->setSession(session_);
  if (search_) {
    search_->dispose();
    search_->deleteLater();
    search_ = nullptr;
  }
  // Page number and rectangles of a selection mean nothing in another document.
  selPage_.reset();
  selection_.reset();
  emit selectionChanged();
  connect(session_, &EditSession::changed, flows_, &ViewerFlows::locksChanged);
  // The connection above reports later changes only; the new document may differ in its lock from
  // the start.
  emit flows_->locksChanged();
  former->dispose();
  former->deleteLater();
  guard_->setDocumentName(link_.name);
  canvas_->setPages(link_.pages);
  makeThumbnails();
  emit documentChanged();
}

void ViewerState::followLocation() {
  if (PdfDocument* doc = session_->doc()) {
    link_.name = doc->name();
    link_.title = doc->title();
    guard_->setDocumentName(link_.name);
  }
  emit documentChanged();
}

void ViewerState::pagesReordered(int target) {
  // Without an open document the sizes already in link_ are laid out again.
  if (PdfDocument* doc = session_->doc()) link_.pages = pageSizesFrom(doc->pageSizes());
  canvas_->setPages(link_.pages);
  makeThumbnails();
  emit documentChanged();
  if (target >= 0) {
    QPointer<ViewerState> self(this);
    // After the next layout, so that the new page positions are known.
    QMetaObject::invokeMethod(this, [self, target] {
      // The queued call may run after the viewer was deleted or disposed, so both are checked
      // first.
      if (self && !self->guard_->disposed()) self->canvas_->goToPage(target, false);
    }, Qt::QueuedConnection);
  }
}

void ViewerState::makeThumbnails() {
  if (thumbnails_) thumbnails_->deleteLater();
  thumbnails_ = new ThumbnailColumnModel(link_.pages, this);
  connect(thumbnails_, &ThumbnailColumnModel::visiblePagesChanged, this, [this](int first, int last) {
    if (link_.showThumbs) link_.showThumbs(pageSpan(first, last));
  });
  // Raised before the signal, because the model and its generation are announced by the same one.
  ++thumbsGeneration_;
  emit thumbnailsChanged();
}

QString ViewerState::toolName() const { return folvane::app::toolName(tool_); }

void ViewerState::setTool(ViewerTool tool) {
  if (tool == tool_) return;
  tool_ = tool;
  emit toolChanged();
}

void ViewerState::toggleThumbs() {
  showThumbs_ = !showThumbs_;
  emit showThumbsChanged();
}

void ViewerState::escape() { escape_.run(); }

void ViewerState::leave(ViewerLeaveGuard::LeaveWay way) { guard_->requestLeave(way); }

void ViewerState::guardWindow(QWindow* window) { WindowCloseGuard::instance().add(window, guard_); }

void ViewerState::firstFrameShown() {
  if (disposed_ || !session_) return;
  if (services_.documentFont) session_->adoptDocumentTextStyle(services_.documentFont);
}

void ViewerState::setWindowWidth(double width) {
  if (width == windowWidth_) return;
  windowWidth_ = width;
  emit windowWidthChanged();
}

// May run twice, from the screen and again from the destructor. disposed_ limits the first block
// to one run, but removeUpdateGuard and guard_->dispose are called each time and must bear
// repetition.
void ViewerState::dispose() {
  if (!disposed_) {
    disposed_ = true;
    disconnect(accountConnection_);
    imagePicker_->cancelAll();
    if (search_) search_->dispose();
  }
  removeUpdateGuard();
  guard_->dispose();
}

}  // namespace folvane::app
