#include "engine/command_channel.h"

#include <chrono>
#include <thread>

namespace folvane::engine {

bool CommandChannel::send(EngineCommand&& command) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return false;
    waiting_.push_back(std::move(command));
    pending_.fetch_add(1, std::memory_order_release);
  }
  ready_.notify_one();
  return true;
}

bool CommandChannel::receive_into(std::deque<EngineCommand>& queue) {
  if (queue.empty()) wait_briefly();
  std::unique_lock<std::mutex> lock(mu_);
  if (queue.empty()) ready_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
  pending_.fetch_sub(waiting_.size(), std::memory_order_relaxed);
  while (!waiting_.empty()) {
    queue.push_back(std::move(waiting_.front()));
    waiting_.pop_front();
  }
  return !queue.empty();
}

// A caller that works page by page sends its next command within
// microseconds of the last answer; waking a sleeping thread costs tens of
// them. So the engine looks for a command for a short while before it sleeps.
void CommandChannel::wait_briefly() const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
  while (pending_.load(std::memory_order_acquire) == 0) {
    if (std::chrono::steady_clock::now() > until) return;
    std::this_thread::yield();
  }
}

void CommandChannel::close_receiver() {
  std::deque<EngineCommand> dropped;
  {
    std::lock_guard<std::mutex> lock(mu_);
    closed_ = true;
    dropped.swap(waiting_);
  }
  ready_.notify_all();
}

}  // namespace folvane::engine
