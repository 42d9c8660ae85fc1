#pragma once
// Stand-ins for services of the signature part of the application, with the
// shape start-up needs, until that part exists.

namespace folvane::app {

// Ends the unlock window of stored signatures; nothing is ever unlocked yet.
struct SignerAuthStandin {
  static void lock() {}
};

}  // namespace folvane::app
