#include "core/text_editing/text_click.h"

#include "core/edit_session/edit_session.h"
#include "core/text_editing/clicked_line.h"
#include "core/text_editing/text_layer_rules.h"

namespace folvane::app::text_layer {

namespace {

// Waits for the page's items, then edits the line of `block` at `y` (the
// whole block without them). Dropped should the session go meanwhile.
Async<void> openLineTask(EditSession* session, int page, PdfTextBlock block, double y) {
  std::optional<PdfTextBlock> line;
  try {
    line = clickedLine(block, co_await session->textItems(page), y);
  } catch (...) {
    // Without the page's items the whole block is edited.
  }
  session->startTextEdit(page, line.value_or(block));
}

}  // namespace

QRectF hotspotRect(const PdfTextBlock& block, const QSizeF& size) {
  return rectOf(block.first, size).adjusted(-2, -2, 2, 2);
}

bool offersHotspot(const EditSession& session, int page, const PdfTextBlock& block) {
  const auto& editing = session.textTarget();
  if (editing && editing->page == page && !block.objects.empty() && !editing->block.objects.empty() &&
      block.objects.front() == editing->block.objects.front()) {
    return false;
  }
  return !session.isReplaced(page, block);
}

std::optional<PdfTextBlock> blockAt(const EditSession& session, int page, const QList<PdfTextBlock>& blocks,
                                    QPointF point, const QSizeF& size) {
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
    if (hotspotRect(*it, size).contains(point) && offersHotspot(session, page, *it)) return *it;
  }
  return std::nullopt;
}

void openClickedBlock(EditSession* session, int page, const PdfTextBlock& block, std::optional<double> y) {
  if (!session || session->disposed()) return;
  if (!opensClickedLine(block) || !y || *y < 0) {
    session->startTextEdit(page, block);
    return;
  }
  openLineTask(session, page, block, *y);
}

}  // namespace folvane::app::text_layer
