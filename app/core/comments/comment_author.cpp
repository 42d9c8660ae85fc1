#include "core/comments/comment_author.h"

#include "core/account/kestrow_auth.h"
#include "core/shell/local_profile.h"

namespace folvane::app {

std::optional<QString> commentAuthor() {
  if (auto name = KestrowAuth::instance().authorName()) return name;
  return LocalProfile::name();
}

}  // namespace folvane::app
