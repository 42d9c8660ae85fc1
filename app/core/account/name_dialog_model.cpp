/*
 * Offers a first text for the name and emits closed at most once: the flag is set before the
 * signal, so a later or nested save or cancel does nothing.
 */
#include "core/account/name_dialog_model.h"

#include "core/shell/local_profile.h"

namespace folvane::app {

NameDialogModel::NameDialogModel(QObject* parent)
    : QObject(parent), _initial(LocalProfile::name().value_or(LocalProfile::suggestion())) {}

void NameDialogModel::save(const QString& text) {
  if (_closed || !canSave(text)) return;
  _closed = true;
  emit closed(text.trimmed(), true);
}

void NameDialogModel::cancel() {
  if (_closed) return;
  _closed = true;
  emit closed({}, false);
}

}  // namespace folvane::app
