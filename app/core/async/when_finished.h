#pragma once
// Runs a callback on the GUI thread once a future has finished, handing it the
// finished future. The callback never runs after `context` is destroyed.
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <exception>

#include "core/async/user_error.h"
#include <utility>

namespace folvane::app {

template <typename T, typename Callback>
void whenFinished(const QFuture<T>& future, QObject* context, Callback callback) {
  auto* watcher = new QFutureWatcher<T>(context);
  QObject::connect(watcher, &QFutureWatcherBase::finished, context,
                   [watcher, callback = std::move(callback)]() mutable {
                     watcher->deleteLater();
                     callback(watcher->future());
                   });
  watcher->setFuture(future);
}

// The failure a finished future holds, or null when it succeeded. A future
// that was cancelled without a failure counts as failed as well.
template <typename T>
std::exception_ptr failureOf(QFuture<T> future) {
  try {
    future.waitForFinished();
  } catch (...) {
    return std::current_exception();
  }
  if (future.isCanceled() && future.resultCount() == 0) {
    return std::make_exception_ptr(UserError(QStringLiteral("afgebroken")));
  }
  return nullptr;
}

}  // namespace folvane::app
