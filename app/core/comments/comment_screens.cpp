/*
 * Connects the comment screens to the application's shared account gate, dialogs and permissions.
 * Each instance is looked up when its function is called, so building the struct touches none of
 * them.
 */
#include "core/comments/comment_screens.h"

#include "core/account/account_gate.h"
#include "core/comments/comment_dialogs.h"

namespace folvane::app {

CommentScreens CommentScreens::standard() {
  CommentScreens s;
  s.ensure = [](QObject* context) { return AccountGate::instance().ensure(context, Permission::comment); };
  s.dialog = [](QObject* context, const std::optional<DocComment>& comment, bool readOnly) {
    return CommentDialogs::instance().show(context, comment, readOnly);
  };
  s.canComment = [] { return KestrowAuth::instance().can(Permission::comment); };
  return s;
}

}  // namespace folvane::app
