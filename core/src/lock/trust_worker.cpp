#include "lock/trust_worker.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "lock/lock_registry.h"

namespace folvane::lock {
namespace {

struct Job {
  std::uint64_t ticket = 0;
  std::vector<SignerCheck> checks;
};

// One thread for every check, in the order the documents were opened; it
// ends with the process (a check waiting for the database gives up then).
class TrustWorker {
 public:
  void add(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void run(const std::stop_token& stop) {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      const std::optional<SignerTrust> trust = SignerTrust::of_user(stop);
      if (!trust) return;
      settle_signer_trust(job.ticket, trust_answers(job.checks, *trust));
    }
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> jobs_;
  std::jthread thread_{[this](const std::stop_token& stop) { run(stop); }};
};

}  // namespace

void check_signers_later(std::uint64_t ticket, std::vector<SignerCheck> checks) {
  static TrustWorker worker;
  worker.add(Job{ticket, std::move(checks)});
}

}  // namespace folvane::lock
