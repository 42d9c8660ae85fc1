// The name written as the author of new comments and replies.
#pragma once

#include <QString>
#include <optional>

namespace folvane::app {

// The local profile's name (absent when none was given); the signed-in
// account's name takes its place once accounts exist.
std::optional<QString> commentAuthor();

}  // namespace folvane::app
