// The viewer's two lock prompts are the flows' (their questions go to the
// viewer's dialog host): making the document editable, and taking a signed
// document's signatures off.
#include "core/viewer/viewer_flows.h"
#include "core/viewer/viewer_state.h"

namespace folvane::app {

QFuture<bool> ViewerState::_ensureEditable() {
  if (session_->canEdit()) return readyFuture(true);
  return flows_->ensureEditable();
}

QFuture<bool> ViewerState::_unlockSigned(bool editing) { return flows_->unlockSigned(editing); }

}  // namespace folvane::app
