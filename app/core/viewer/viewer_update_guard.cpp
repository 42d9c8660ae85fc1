// The viewer's part in an update: while it is open, the update service asks
// it before the program closes for the installer.
#include <QPointer>

#include "core/viewer/viewer_state.h"

namespace folvane::app {

void ViewerState::addUpdateGuard() {
  QPointer<ViewerState> self(this);
  updateGuard_ = AppUpdates::instance().addGuard([self] {
    return self ? self->prepareUpdate() : QtFuture::makeReadyFuture(false);
  });
}

void ViewerState::removeUpdateGuard() {
  if (updateGuard_) AppUpdates::instance().removeGuard(*updateGuard_);
  updateGuard_.reset();
}

QFuture<bool> ViewerState::prepareUpdate() { return flows_->prepareUpdate(); }

}  // namespace folvane::app
