// The one font set-up of text boxes, for measuring, drawing and the box
// editor alike: sizes in points with one point per pixel, hinting off (so a
// width scales with the zoom), the face's weight and slant unless the face
// comes from a file (used as it is, never made bold or slanted), and the
// fallback families "Arial", "Helvetica", "Liberation Sans", "Inter" (after
// faces of the same measure for the standard Times and Courier). A face
// written as a standard PDF font is drawn first in URW's Nimbus face of its
// measure, as readers draw the saved file.
#pragma once

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

#include "core/edit_session/text_style.h"

namespace folvane::app {

QFont textBoxFont(const TextFont& font, bool bold, bool italic, double sizePt);
// A run's font with its colour and underline (drawn in the text colour).
QTextCharFormat textBoxFormat(const RunStyle& style, double sizePt);

}  // namespace folvane::app
