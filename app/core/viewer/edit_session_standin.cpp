/*
 * Tracks the flags of an editing session and passes a save to the installed handler, which answers
 * through a callback. Setters emit changed() only when a value really changes.
 */
#include "core/viewer/edit_session_standin.h"

#include <QPointer>

namespace folvane::app {

EditSessionStandin::EditSessionStandin(bool dirty, QObject* parent) : QObject(parent), dirty_(dirty) {
  saveHandler_ = [](Done done) { done(QString::fromUtf16(kSaveNotAvailable)); };
}

void EditSessionStandin::setDirty(bool dirty) {
  if (dirty == dirty_) return;
  dirty_ = dirty;
  emit changed();
}

void EditSessionStandin::setPendingCount(int count) {
  if (count == pendingCount_) return;
  pendingCount_ = count;
  emit changed();
}

void EditSessionStandin::save(Done done) {
  if (busy_ || disposed_) {
    done(std::nullopt);
    return;
  }
  busy_ = true;
  emit changed();
  // The handler may answer after the session is gone; the flags are then left alone, but done is
  // still called.
  QPointer<EditSessionStandin> self(this);
  saveHandler_([self, done = std::move(done)](std::optional<QString> error) {
    if (self) {
      self->busy_ = false;
      if (!error) {
        self->dirty_ = false;
        self->pendingCount_ = 0;
      }
      emit self->changed();
    }
    // Called last, so the caller finds the flags already updated.
    done(std::move(error));
  });
}

void EditSessionStandin::dispose() {
  if (disposed_) return;
  disposed_ = true;
  emit changed();
}

}  // namespace folvane::app
