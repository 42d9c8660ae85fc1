// Finished futures, for calls that are decided before anything is sent.
#pragma once

#include <QFuture>
#include <QPromise>

#include "bridge/bridge_error.h"

namespace folvane::app {

template <class T = void>
QFuture<T> failedFuture(const BridgeError& error) {
  QPromise<T> promise;
  QFuture<T> future = promise.future();
  promise.start();
  promise.setException(error);
  promise.finish();
  return future;
}

inline QFuture<void> finishedFuture() {
  QPromise<void> promise;
  QFuture<void> future = promise.future();
  promise.start();
  promise.finish();
  return future;
}

}  // namespace folvane::app
