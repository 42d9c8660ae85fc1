#pragma once
// How the update service fetches the manifest and the installer.
#include <QByteArray>
#include <QFuture>
#include <QUrl>
#include <functional>

namespace folvane::app {

class UpdateTransport {
 public:
  // Receives the body chunk by chunk on the GUI thread; throwing an
  // UpdateError stops the read with that failure.
  using Consume = std::function<void(const QByteArray& chunk)>;

  virtual ~UpdateTransport() = default;
  // Fetches `address` and hands the body of the final answer to `consume`.
  // Finishes when the body has ended; fails with an UpdateError.
  virtual QFuture<void> read(const QUrl& address, Consume consume) = 0;
};

}  // namespace folvane::app
