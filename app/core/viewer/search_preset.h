// The query a text selection gives the search: its text trimmed, each run of
// white space made one space; none unless 1 to 100 characters remain.
#pragma once

#include <QString>
#include <optional>

namespace folvane::app {

std::optional<QString> searchPreset(const QString& selectedText);

}  // namespace folvane::app
