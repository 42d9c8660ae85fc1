#pragma once
// The account service's clock: microseconds since the Unix epoch, injectable
// so tests can place "now" exactly.
#include <QtGlobal>
#include <chrono>
#include <functional>

namespace folvane::app {

using MicroClock = std::function<qint64()>;

inline qint64 systemMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

inline constexpr qint64 kMicrosPerSecond = 1000000;

}  // namespace folvane::app
