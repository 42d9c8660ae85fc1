// The pool that runs asynchronous bridge calls: one thread per logical
// processor, one unbounded FIFO queue, created on the first bridge call and
// never shut down.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace folvane::bridge {

class PoolJob {
 public:
  virtual ~PoolJob() = default;
  // Must not throw; a job posts its own reply.
  virtual void run() noexcept = 0;
};

class WorkerPool {
 public:
  // The process-wide pool; the first call creates it (concurrent first
  // callers wait for that one creation).
  static WorkerPool& instance();

  void submit(std::unique_ptr<PoolJob> job);
  std::size_t worker_count() const { return workers_; }

 private:
  explicit WorkerPool(std::size_t workers);
  void worker_loop();

  std::mutex mu_;
  std::condition_variable ready_;
  std::deque<std::unique_ptr<PoolJob>> queue_;
  std::size_t workers_;
};

}  // namespace folvane::bridge
