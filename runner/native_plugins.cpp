/*
 * Gives the application object one named child, at most once, by which the presence check can be
 * found.
 */
#include "native_plugins.h"

#include "core/signatures/presence_host.h"

namespace folvane::runner {

void registerNativePlugins(QObject* application) {
  if (!application || application->findChild<QObject*>(presence::kHostName, Qt::FindDirectChildrenOnly)) return;
  auto* presenceHost = new QObject(application);
  presenceHost->setObjectName(presence::kHostName);
}

}  // namespace folvane::runner
