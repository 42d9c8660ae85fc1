// What a click of the text tool does on a page's existing text: where a
// block's hotspot lies, which block a point falls on, and opening the
// editor of the block clicked (or of its line, in a typewriter block).
// Shared by the page's text layer and the click that lands before the
// layer has read the page's blocks.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

#include "bridge/records.h"
#include "core/async/async_task.h"

namespace folvane::app {
class EditSession;
}

namespace folvane::app::text_layer {

// The area of `block`'s hotspot on a page drawn `size` pixels large: the
// block's box grown by 2 px on every side.
QRectF hotspotRect(const PdfTextBlock& block, const QSizeF& size);

// Whether `block` of `page` offers a hotspot: it is neither the block being
// edited nor replaced by a pending text box.
bool offersHotspot(const EditSession& session, int page, const PdfTextBlock& block);

// The block whose hotspot holds `point` (pixels of a page drawn `size`
// pixels large), among those offering one; the topmost (last) when they
// overlap. None on free page area.
std::optional<PdfTextBlock> blockAt(const EditSession& session, int page, const QList<PdfTextBlock>& blocks,
                                    QPointF point, const QSizeF& size);

// Opens the editor of `block` as a click at `y` (a fraction of the page's
// height from its top; none when unknown) does: the whole block, or only
// the clicked line of a typewriter block once the page's items are read.
void openClickedBlock(EditSession* session, int page, const PdfTextBlock& block, std::optional<double> y);

}  // namespace folvane::app::text_layer
