// The open flow's password dialog as a screen's state asks it in QML: each
// ask is a numbered request that the QML dialog answers once, with the typed
// text or by cancelling. Requests still open when the screen goes end
// without a password.
#pragma once

#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace folvane::app {

class PasswordRequests {
 public:
  ~PasswordRequests() { cancelAll(); }

  // A new request; `show(ticket, retry)` hands it to the QML dialog.
  QFuture<std::optional<QString>> ask(bool retry, const std::function<void(int ticket, bool retry)>& show) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    const int ticket = next_++;
    pending_.insert(ticket, promise);
    show(ticket, retry);
    return promise->future();
  }
  void answer(int ticket, const QString& password) { end(ticket, password); }
  void cancel(int ticket) { end(ticket, std::nullopt); }
  void cancelAll() {
    const auto pending = std::exchange(pending_, {});
    for (const auto& promise : pending) {
      promise->addResult(std::nullopt);
      promise->finish();
    }
  }

 private:
  void end(int ticket, std::optional<QString> password) {
    if (const auto promise = pending_.take(ticket)) {
      promise->addResult(std::move(password));
      promise->finish();
    }
  }

  int next_ = 1;
  QHash<int, std::shared_ptr<QPromise<std::optional<QString>>>> pending_;
};

}  // namespace folvane::app
