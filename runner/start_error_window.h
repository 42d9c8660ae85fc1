#pragma once
// The plain window shown when the program cannot start (the application
// module or the core library cannot be loaded): the reason and a close button.
#include <QString>

class QQmlEngine;

namespace folvane::runner {

// Shows the window; the application ends when it is closed. With a
// screenshot file (a developer option) the window is saved there and the
// application ends at once.
void showStartError(QQmlEngine& engine, const QString& reason, const QString& screenshotFile = {});

}  // namespace folvane::runner
