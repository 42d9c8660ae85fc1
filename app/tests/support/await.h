/*
 * Gives tests futures whose outcome is settled before the code under test sees them. The makers
 * run a local promise through start, result or exception, and finish; the returned future shares
 * its state and so outlives it.
 */
#pragma once
// Futures in tests: waiting for one, and ones that have already finished.
#include <QFuture>
#include <QPromise>

#include "support/qt_app.h"
#include <exception>

namespace folvane::app::test {

using folvane::test::spinUntil;

template <typename T>
bool awaitFinished(const QFuture<T>& future) {
  return folvane::test::waitFor(future);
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
  // The exception is stored as type E, so waiting code can catch it as E or a base.
  promise.setException(std::make_exception_ptr(error));
  promise.finish();
  return promise.future();
}

}  // namespace folvane::app::test
