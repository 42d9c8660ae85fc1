// The editor's face fitted to a block's own lines: Qt draws a block in a
// face of its own (the standard face of its kind, or a font file found for
// it), whose advances need not be those of the font the page and an edit
// write with (TeX's CMTT10 cell is 0.525 em, the fixed-pitch standard face's
// 0.6 em). The factor found here scales the face horizontally so that the
// block's lines, as the editor sets them, are as wide as the page draws them.
#pragma once

#include <QFont>
#include <QList>
#include <QSizeF>
#include <QString>

#include "bridge/records.h"

namespace folvane::app::text_layer {

// The horizontal factor for `font` (laid out at its pixel size, then scaled
// by `layoutScale`) that makes the widest of `lines` reach the block's right
// end: per line, the room from its left end to the block's right end over
// its width in the face; the smallest of these (the line that reaches the
// end gives it). The placement's lefts are page fractions of a page
// rendered at `size`, its width in points at `scale` pixels per point.
// 1 when nothing can be measured; kept within 0.5..2.
double faceStretch(const QFont& font, double layoutScale, const QList<QString>& lines,
                   const PdfBlockPlacement& placement, const QSizeF& size, double scale);

}  // namespace folvane::app::text_layer
