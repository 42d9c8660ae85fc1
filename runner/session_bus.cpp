#include "session_bus.h"

#include <QDBusConnection>
#include <QThreadPool>

namespace folvane::runner {

void connectSessionBusEarly() {
  // The global pool is waited for when the application object goes, so the
  // attempt never outlives Qt's bus manager.
  QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

}  // namespace folvane::runner
