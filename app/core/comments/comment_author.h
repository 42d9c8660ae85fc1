// The name written as the author of new comments and replies.
#pragma once

#include <QString>
#include <optional>

namespace folvane::app {

// The signed-in account's name; without an account the local profile's name
// (absent when none was given).
std::optional<QString> commentAuthor();

}  // namespace folvane::app
