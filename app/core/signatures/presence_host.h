#pragma once
// How the desktop program offers the user-presence check to the application:
// it places an object of this name under the application object. Without it
// (the module hosted by something else) the application has no check and
// stored signatures stay locked. Header-only: the desktop program uses it
// without the application's library.
#include <QCoreApplication>
#include <QObject>
#include <QString>

namespace folvane::presence {

inline const QString kHostName = QStringLiteral("nl.kestrow.folvane/user_presence");

// Whether the program registered the check.
inline bool hosted() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && app->findChild<QObject*>(kHostName, Qt::FindDirectChildrenOnly) != nullptr;
}

}  // namespace folvane::presence
