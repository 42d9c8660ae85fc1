#pragma once
// The device's user-presence check: the fingerprint reader when the user
// has an enrolled finger, otherwise the user's own password through polkit.
// Unavailable only when neither can ask; `setUpText` then says which part to
// set up.
#include <memory>

#include "core/async/async_task.h"
#include "core/signatures/user_presence.h"

namespace folvane::app {

class PolkitPresence;

class PlatformPresence : public UserPresence {
 public:
  PlatformPresence(std::shared_ptr<UserPresence> fingerprint, std::shared_ptr<PolkitPresence> password);
  // The program's checks on the system bus.
  static std::shared_ptr<PlatformPresence> program();

  QFuture<bool> available() override;
  QFuture<bool> request(const QString& reason) override;
  QString setUpText() const override;

 private:
  Async<bool> fingerprintAvailable();
  Async<bool> availableSteps();
  Async<bool> requestSteps(QString reason);

  std::shared_ptr<UserPresence> _fingerprint;
  std::shared_ptr<PolkitPresence> _password;
};

}  // namespace folvane::app
