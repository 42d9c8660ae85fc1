// The engine's command channel: unbounded, many senders, one receiver, first
// in first out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "engine/engine_command.h"

namespace folvane::engine {

class CommandChannel {
 public:
  // False when the receiver is gone (the engine thread has ended); the
  // command is then dropped, which answers nobody.
  bool send(EngineCommand&& command);

  // Appends every waiting command to `queue` in arrival order. When `queue`
  // is empty it first blocks until a command arrives. False only when the
  // queue stays empty because the channel was closed.
  bool receive_into(std::deque<EngineCommand>& queue);

  // Ends receiving: waiting and later commands are dropped.
  void close_receiver();

 private:
  void wait_briefly() const;

  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<EngineCommand> waiting_;
  bool closed_ = false;
  // Commands sent and not yet taken, read without the lock while the
  // receiver waits briefly before it sleeps.
  std::atomic<std::size_t> pending_{0};
};

}  // namespace folvane::engine
