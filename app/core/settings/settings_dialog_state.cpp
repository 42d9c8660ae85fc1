/*
 * Runs one icon switch at a time for the dialog and turns its outcome into the busy flag and the
 * error text. selectAttempt() sets busy, hands the variant to AppIconSettings and clears busy when
 * that future ends. close() sets a shared flag that keeps later results off this state.
 */
#include "core/settings/settings_dialog_state.h"

#include <QCoreApplication>
#include <QPromise>

#include "core/async/when_finished.h"

namespace folvane::app {

SettingsDialogState::SettingsDialogState(QObject* parent) : QObject(parent), settings_(&AppIconSettings::instance()) {}

void SettingsDialogState::setSettings(AppIconSettings* settings) {
  if (settings_ == settings || busy_) return;
  settings_ = settings;
  emit changed();
}

QFuture<void> SettingsDialogState::selectAttempt(AppIconVariant variant) {
  auto finished = std::make_shared<QPromise<void>>();
  finished->start();
  if (*gone_ || busy_ || !settings_) {
    finished->finish();
    return finished->future();
  }
  busy_ = true;
  error_.clear();
  emit changed();
  QPointer<SettingsDialogState> self(this);
  auto gone = gone_;
  // The returned future finishes without an exception even when the switch failed: the failure
  // shows only in error_.
  const auto end = [self, gone, finished](bool failed) {
    if (!*gone && self) {
      if (failed) self->error_ = QStringLiteral("Het logo kon niet worden gewijzigd. Probeer het opnieuw.");
      self->busy_ = false;
      emit self->changed();
    }
    finished->finish();
  };
  QFuture<void> switching;
  try {
    switching = settings_->select(variant);
  } catch (...) {
    end(true);
    return finished->future();
  }
  // The context is qApp, not this: `end` itself checks whether this object is still there, and
  // finishes the promise either way.
  whenFinished(switching, qApp, [end](const QFuture<void>& f) { end(failureOf(f) != nullptr); });
  return finished->future();
}

void SettingsDialogState::close() {
  if (*gone_) return;
  *gone_ = true;
  emit changed();
}

}  // namespace folvane::app
