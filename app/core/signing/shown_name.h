// Names and reasons from certificates and signed documents are shown as the
// characters they hold, never laid out by them: a name must not start new
// lines under it, or turn the text around it, to look like something the
// program says.
#pragma once

#include <QString>

namespace folvane::app {

// `text` with each run of line breaks and tabs (CR, LF, VT, FF, NEL, U+2028,
// U+2029) made one space, and every other control character (C0, DEL, C1)
// and every bidirectional control (U+061C, U+200E, U+200F, U+202A to U+202E,
// U+2066 to U+2069) written as a visible "[U+202E]".
QString shownName(const QString& text);

}  // namespace folvane::app
