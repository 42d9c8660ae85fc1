// One reading of the user's certificate database for the trust check, on a
// thread of its own that nothing joins. A database on a file system that
// hangs keeps that thread in the database's open for good; the check gives
// up on it after a while (the signers are then not checkable now) and the
// process still ends when it should: at its end the readings still under way
// are asked to stop and waited for a few seconds at most, so that none is
// inside the database while its libraries are torn down. The thread touches nothing but the
// database and the state it shares with this object, which it keeps alive
// while it runs; the signers' certificates are checked by the waiter.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <stop_token>

#include "lock/signer_trust.h"

namespace folvane::lock {

class TrustReading {
 public:
  // Starts the reading.
  TrustReading();
  // A reading still waiting for this process's own use of the database to
  // end is asked to give up; a reading inside the database is left to end
  // on its own. Never waits.
  ~TrustReading();
  TrustReading(const TrustReading&) = delete;
  TrustReading& operator=(const TrustReading&) = delete;

  // The trust the database gave, once the reading ends; a trust that
  // answers `unavailable` when the database cannot be read, also when the
  // reading has had the database for longer than `limit` (it goes on; a
  // later wait answers at once until it ends). Waiting while this process's
  // own use of the database (a signing that asks for its PIN) holds it has
  // no limit. Nothing when `stop` is requested first.
  std::optional<SignerTrust> wait(const std::stop_token& stop, std::chrono::milliseconds limit);

  // Whether the reading has ended.
  bool ended() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace folvane::lock
