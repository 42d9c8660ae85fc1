#include "engine/command_channel.h"

namespace folvane::engine {

bool CommandChannel::send(EngineCommand&& command) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (closed_) return false;
    waiting_.push_back(std::move(command));
  }
  ready_.notify_one();
  return true;
}

bool CommandChannel::receive_into(std::deque<EngineCommand>& queue) {
  std::unique_lock<std::mutex> lock(mu_);
  if (queue.empty()) ready_.wait(lock, [&] { return closed_ || !waiting_.empty(); });
  while (!waiting_.empty()) {
    queue.push_back(std::move(waiting_.front()));
    waiting_.pop_front();
  }
  return !queue.empty();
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
