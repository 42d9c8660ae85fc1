// The text tool's click on a page that no hotspot of the page's text took:
// the text layer shows its hotspots only once the page's blocks are read,
// so a click soon after the tool was chosen may land on text without one.
#include "core/text_editing/text_click.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

void ViewerState::textToolClick(int page, double x, double y, double width, double height) {
  if (disposed_ || tool_ != ViewerTool::text || session_->busyOrJustStoppedEditing()) return;
  if (!(width > 0) || !(height > 0)) return;
  textToolClickTask(++textClicks_, page, QPointF(x, y), QSizeF(width, height));
}

Async<void> ViewerState::textToolClickTask(quint64 click, int page, QPointF at, QSizeF size) {
  QList<PdfTextBlock> blocks;
  try {
    blocks = co_await session_->textBlocks(page);
  } catch (...) {
    // The page's text cannot be read: the click lies on free area.
  }
  if (click != textClicks_ || tool_ != ViewerTool::text || session_->busyOrJustStoppedEditing()) co_return;
  const QPointF pixels(at.x() * size.width(), at.y() * size.height());
  if (const auto block = text_layer::blockAt(*session_, page, blocks, pixels, size)) {
    text_layer::openClickedBlock(session_, page, *block, at.y());
    co_return;
  }
  addTextAt(page, at.x(), at.y());
}

}  // namespace folvane::app
