#pragma once
// The session bus, connected on a worker thread while the window and the
// application module load. The accessibility bridge connects to it when the
// event loop starts, and the application's services use it; without a bus
// the connection attempt alone (the bus daemon's autolaunch) takes some ten
// milliseconds, which would otherwise come before the first frame.
namespace folvane::runner {

void connectSessionBusEarly();

}  // namespace folvane::runner
