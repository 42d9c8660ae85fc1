// The avatar of a comment's author: its letters and its colour, the same for
// a name whatever its case or surrounding spaces.
#pragma once

#include <QColor>
#include <QString>

namespace folvane::app {

// First letter of the first and of the last word (words split at white
// space, ".", "_" and "-"), or the first two letters of a single word, in
// upper case; "?" without words.
QString commentInitials(const QString& name);
// One of seven colours picked by a hash of the trimmed, lower-cased name;
// grey for no name.
QColor commentAvatarColor(const QString& name);

}  // namespace folvane::app
