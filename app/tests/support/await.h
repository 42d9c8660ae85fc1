#pragma once
// Waiting in tests: runs the event loop until a future has finished or a
// condition holds, at most a few seconds.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QPromise>

#include "support/gui_app.h"
#include <exception>

namespace folvane::app::test {

template <typename Condition>
bool spinUntil(Condition condition, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!condition() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return condition();
}

template <typename T>
bool awaitFinished(const QFuture<T>& future) {
  return spinUntil([&] { return future.isFinished(); });
}

template <typename T>
QFuture<T> succeeded(T value) {
  QPromise<T> promise;
  promise.start();
  promise.addResult(std::move(value));
  promise.finish();
  return promise.future();
}

inline QFuture<void> succeeded() {
  QPromise<void> promise;
  promise.start();
  promise.finish();
  return promise.future();
}

template <typename T, typename E>
QFuture<T> failedWith(E error) {
  QPromise<T> promise;
  promise.start();
  promise.setException(std::make_exception_ptr(error));
  promise.finish();
  return promise.future();
}

}  // namespace folvane::app::test
