// The viewer's part in an update: while it is open, the update service asks
// it before the program closes for the installer.
#include <QPointer>
#include <QPromise>
#include <memory>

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

QFuture<bool> ViewerState::prepareUpdate() {
  if (guard_->disposed()) return QtFuture::makeReadyFuture(false);
  if (session_->busy()) {
    emit notice(QStringLiteral("Wacht tot opslaan of printen klaar is en probeer de update opnieuw."));
    return QtFuture::makeReadyFuture(false);
  }
  if (!session_->dirty()) return QtFuture::makeReadyFuture(true);
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  QFuture<bool> answer = promise->future();
  guard_->confirmDiscard([promise](bool mayGo) {
    promise->addResult(mayGo);
    promise->finish();
  });
  return answer;
}

}  // namespace folvane::app
