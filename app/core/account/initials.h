#pragma once
#include <QString>

namespace folvane::app {

// The avatar's letters: the first user-perceived character of the first
// word and, with two words or more, of the last one, in upper case; "?" for
// a name without words.
QString accountInitials(const QString& name);

}  // namespace folvane::app
