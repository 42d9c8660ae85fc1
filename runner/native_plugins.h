#pragma once
// The native services the application asks of the desktop program, registered
// once under the application object before the application module starts.
#include <QObject>

namespace folvane::runner {

// Registers, in this order, the file-drop target, the encrypted store and the
// user-presence check. The first two need no registration here: drops come
// through Qt's own drop handling and the encrypted store is the application's
// own (keyring or key file); the presence check (fprintd on the system bus)
// is offered by its host object.
void registerNativePlugins(QObject* application);

}  // namespace folvane::runner
