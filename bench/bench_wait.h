// Waiting for an application future in the benchmarks: the event loop runs
// until it ends; a failure is printed and answers false.
#pragma once

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <cstdio>
#include <exception>

namespace folvane::bench {

template <typename T>
bool wait(QFuture<T> future) {
  QFutureWatcher<T> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
  try {
    future.waitForFinished();
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    return false;
  }
}

}  // namespace folvane::bench
