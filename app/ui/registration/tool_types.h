#pragma once
// The document tool dialogs' C++ types that QML creates in `Folvane`. The
// dialogs' other states come from the C++ that opens them.
#include <QtQml/qqmlregistration.h>

#include "core/merge/first_page_thumb.h"
#include "core/settings/settings_dialog_state.h"

namespace folvane::app::qml {

struct FirstPageThumbType {
  Q_GADGET
  QML_FOREIGN(folvane::app::FirstPageThumbItem)
  QML_NAMED_ELEMENT(FirstPageThumb)
};

struct SettingsDialogStateType {
  Q_GADGET
  QML_FOREIGN(folvane::app::SettingsDialogState)
  QML_NAMED_ELEMENT(SettingsDialogState)
};

}  // namespace folvane::app::qml
