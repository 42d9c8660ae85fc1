#include "bridge/worker_pool.h"

#include <cstdio>
#include <thread>

namespace folvane::bridge {

WorkerPool& WorkerPool::instance() {
  // Intentionally leaked: workers live until the process ends.
  static WorkerPool* pool = new WorkerPool(std::thread::hardware_concurrency());
  return *pool;
}

WorkerPool::WorkerPool(std::size_t workers) : workers_(workers == 0 ? 1 : workers) {
  for (std::size_t i = 0; i < workers_; ++i) std::thread([this] { worker_loop(); }).detach();
}

void WorkerPool::submit(std::unique_ptr<PoolJob> job) {
  {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(job));
  }
  ready_.notify_one();
}

void WorkerPool::worker_loop() {
  for (;;) {
    std::unique_ptr<PoolJob> job;
    {
      std::unique_lock<std::mutex> lock(mu_);
      ready_.wait(lock, [this] { return !queue_.empty(); });
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // run() is noexcept and posts its own reply; a worker never ends early.
    job->run();
  }
}

}  // namespace folvane::bridge
