// The two callbacks the viewer hands to the editing layers: committing an
// in-place text edit (with a substitute font when the block's font lacks
// glyphs) and opening a comment's thread.
#include "core/edit_session/edit_session.h"
#include "core/fonts/font_service.h"
#include "core/text_editing/text_commit.h"
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

// Bundles the viewer's services for commitTextEdit, which does the work. Without a session or
// after disposal it returns a finished future, so that callers can wait on it in every case.
QFuture<void> ViewerFlows::commitText(int page, const PdfTextBlock& block, const QString& text) {
  EditSession* s = session();
  if (!s || disposed()) return QtFuture::makeReadyFuture();
  QPointer<ViewerFlows> self(this);
  TextCommitServices services;
  // A missing service is replaced by one that answers at once with no font, so the commit can call
  // it without testing for it.
  services.find = services_.findFont ? services_.findFont
                                     : [](const QString&, const QString&, bool, bool) {
                                         return QtFuture::makeReadyFuture(std::optional<FoundFont>());
                                       };
  services.askFont = dialogs_.missingFont ? dialogs_.missingFont : [](const MissingFontException&) {
    return QtFuture::makeReadyFuture(std::optional<PdfFallbackFont>());
  };
  services.notice = [self](const QString& line) {
    if (self) self->toast(line);
  };
  services.refreshSearch = services_.refreshSearch;
  // Lets the commit find out, after a wait, whether the viewer still exists and is not disposed;
  // self turns null when the flows object is deleted.
  services.viewerShown = [self] { return self && !self->disposed(); };
  services.isDownloaded = [](const QString& path) { return FontService::instance().isDownloaded(path); };
  return commitTextEdit(s, page, block, text, std::move(services));
}

void ViewerFlows::showThread(const QString& commentKey) {
  EditSession* s = session();
  if (!s || disposed()) return;
  if (viewer_->tool() != ViewerTool::comment) {
    // What is armed or being edited belongs to the tool being left, so it ends before the switch.
    // If the comment tool is already current, all this is skipped and only the selection changes.
    s->disarm();
    stopEdits();
    viewer_->setTool(ViewerTool::comment);
  }
  s->selectComment(commentKey);
}

}  // namespace folvane::app
