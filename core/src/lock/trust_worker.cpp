#include "lock/trust_worker.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

#include "lock/lock_registry.h"
#include "lock/trust_reading.h"

namespace folvane::lock {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long a reading may have the database before the signers are said not
// to be checkable now: a lock held by another program makes NSS give up
// after a second; a hung file system never answers.
constexpr std::chrono::milliseconds kReadingLimit = 5s;
// When a database that could not be read is asked again: after each of
// these in turn, then after the last again and again while a document
// holds the check.
constexpr std::chrono::seconds kRetries[] = {2s, 5s, 15s, 30s};

struct Job {
  std::uint64_t ticket = 0;
  std::vector<SignerCheck> checks;
  Clock::time_point due{};
  std::size_t tries = 0;
};

bool unavailable(const std::vector<bridge::PdfSignerTrust>& answers) {
  return std::find(answers.begin(), answers.end(), bridge::PdfSignerTrust::unavailable) != answers.end();
}

// One thread for every check, in the order the documents were opened; the
// database is read for it by a TrustReading. The thread itself never
// blocks in the database, so it ends promptly with the process.
class TrustWorker {
 public:
  void add(Job job) {
    job.due = Clock::now();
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
        for (;;) {
          if (!wake_.wait(lock, stop, [this] { return !jobs_.empty(); })) return;
          const auto next = std::min_element(jobs_.begin(), jobs_.end(),
                                             [](const Job& a, const Job& b) { return a.due < b.due; });
          const Clock::time_point due = next->due;
          if (due <= Clock::now()) {
            job = std::move(*next);
            jobs_.erase(next);
            break;
          }
          wake_.wait_until(lock, stop, due, [this, due] {
            return std::any_of(jobs_.begin(), jobs_.end(), [due](const Job& j) { return j.due < due; });
          });
          if (stop.stop_requested()) return;
        }
      }
      const std::optional<SignerTrust> trust = read_trust(stop);
      if (!trust) return;
      const std::vector<bridge::PdfSignerTrust> answers = trust_answers(job.checks, *trust);
      // A database that cannot be read now is asked again for as long as
      // a document holds the check.
      if (settle_signer_trust(job.ticket, answers) && unavailable(answers)) {
        job.due = Clock::now() + kRetries[std::min(job.tries, std::size(kRetries) - 1)];
        ++job.tries;
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
      }
    }
  }

  // The trust of the user's database read now; a reading that ended before
  // this check is not reused (the database may have changed since), one
  // still under way is waited for again.
  std::optional<SignerTrust> read_trust(const std::stop_token& stop) {
    if (reading_ && reading_->ended()) reading_.reset();
    if (!reading_) reading_ = std::make_unique<TrustReading>();
    std::optional<SignerTrust> trust = reading_->wait(stop, kReadingLimit);
    if (reading_->ended()) reading_.reset();
    return trust;
  }

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<Job> jobs_;
  std::unique_ptr<TrustReading> reading_;  // the worker thread's own
  std::jthread thread_{[this](const std::stop_token& stop) { run(stop); }};
};

}  // namespace

void check_signers_later(std::uint64_t ticket, std::vector<SignerCheck> checks) {
  static TrustWorker worker;
  worker.add(Job{ticket, std::move(checks)});
}

}  // namespace folvane::lock
