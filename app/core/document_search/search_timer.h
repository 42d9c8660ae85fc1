// The debounce timer of the document search: one pending shot at a time.
// Tests give the search a timer they fire themselves.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

namespace folvane::app {

class SearchTimer {
 public:
  virtual ~SearchTimer() = default;
  // Fires `shot` once after `ms`, replacing a pending shot.
  virtual void start(int ms, std::function<void()> shot) = 0;
  virtual void cancel() = 0;
};

// The timer of the running program: a precise single-shot QTimer.
class QtSearchTimer : public SearchTimer {
 public:
  QtSearchTimer();
  void start(int ms, std::function<void()> shot) override;
  void cancel() override;

 private:
  QTimer timer_;
  std::function<void()> shot_;
};

}  // namespace folvane::app
