// Stand-ins for the viewer's two lock prompts until the lock dialogs exist:
// a document that cannot be edited is not made editable (its lock message
// is shown), and a signed document is never unlocked.
#include "core/viewer/viewer_state.h"

namespace folvane::app {

QFuture<bool> ViewerState::_ensureEditable() {
  if (session_->canEdit()) return readyFuture(true);
  toast(_lockedMessage());
  return readyFuture(false);
}

QFuture<bool> ViewerState::_unlockSigned(bool) { return readyFuture(false); }

}  // namespace folvane::app
