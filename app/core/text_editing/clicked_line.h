// The line of a typewriter block that a click opens: code is edited line by
// line, as it is written, never flowed into one paragraph with the lines
// around it.
#pragma once

#include <QList>
#include <optional>

#include "bridge/records.h"

namespace folvane::app::text_layer {

// Whether a click on `block` opens only the line under it: a block of more
// than one line in an embedded typewriter face.
bool opensClickedLine(const PdfTextBlock& block);

// The block's line at `y` (a fraction of the page's height from its top),
// as a block of its own: the objects whose items lie on that line, its
// text, and the block's style with the line's box. The page's `items`
// give each object's box. None when no item of the block lies there.
std::optional<PdfTextBlock> clickedLine(const PdfTextBlock& block, const QList<PdfTextItem>& items, double y);

}  // namespace folvane::app::text_layer
