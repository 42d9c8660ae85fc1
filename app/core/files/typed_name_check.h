// Why a name typed or pasted into the program's file chooser cannot be a
// file's name, said in the user's words.
#pragma once

#include <QString>
#include <optional>

namespace folvane::app {

// A name holding a line break, a tab or another control character: such a
// name is shown without it ("regel" and "een" run together) but would be
// written with it.
std::optional<QString> controlCharacterRefusal(const QString& typed);

// A typed name with a "/" whose folder does not exist: the "/" was taken
// for a folder's end. `folder` is that folder as shown.
QString slashInNameRefusal(const QString& folder);

}  // namespace folvane::app
