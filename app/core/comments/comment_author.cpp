/*
 * Takes the author name straight from the local profile, keeping no copy.
 */
#include "core/comments/comment_author.h"

#include "core/shell/local_profile.h"

namespace folvane::app {

std::optional<QString> commentAuthor() { return LocalProfile::name(); }

}  // namespace folvane::app
