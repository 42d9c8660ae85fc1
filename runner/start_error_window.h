#pragma once
// The plain window shown when the program cannot start (the application
// module or the core library cannot be loaded): the reason and a close button.
#include <QString>

class QQmlEngine;

namespace folvane::runner {

// Shows the window; the application ends when it is closed.
void showStartError(QQmlEngine& engine, const QString& reason);

}  // namespace folvane::runner
