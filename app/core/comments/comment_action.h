// What the comment dialog asks its caller to do: save a new text, or delete
// the comment. No action (an absent optional) means nothing to do.
#pragma once

#include <QString>
#include <variant>

namespace folvane::app {

struct CommentSave {
  QString text;  // trimmed, never empty
  bool operator==(const CommentSave&) const = default;
};

struct CommentDelete {
  bool operator==(const CommentDelete&) const = default;
};

using CommentAction = std::variant<CommentSave, CommentDelete>;

}  // namespace folvane::app
