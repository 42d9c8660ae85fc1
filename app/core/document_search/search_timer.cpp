#include "core/document_search/search_timer.h"

namespace folvane::app {

QtSearchTimer::QtSearchTimer() {
  timer_.setSingleShot(true);
  // A coarse timer may fire up to 5 % (11 ms) after the 220 ms.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    auto shot = std::move(shot_);
    shot_ = nullptr;
    if (shot) shot();
  });
}

void QtSearchTimer::start(int ms, std::function<void()> shot) {
  shot_ = std::move(shot);
  timer_.start(ms);
}

void QtSearchTimer::cancel() {
  timer_.stop();
  shot_ = nullptr;
}

}  // namespace folvane::app
