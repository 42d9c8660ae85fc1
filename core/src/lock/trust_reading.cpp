#include "lock/trust_reading.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "certstore/nss_store.h"

namespace folvane::lock {

using Clock = std::chrono::steady_clock;

struct TrustReading::Shared {
  std::mutex mutex;
  std::condition_variable_any changed;
  std::optional<Clock::time_point> inside;  // since when the reading has the database
  bool ended = false;
  std::optional<certstore::SigningTrust> database;  // nothing: it gave up
  std::stop_source stop;
};

namespace {

certstore::SigningTrust unreadable() {
  certstore::SigningTrust none;
  none.readable = false;
  return none;
}

// The readings whose threads still run. When the process ends, NSS's own
// libraries are torn down after the program's exit handlers; a reading
// still inside the database then crashes the ending process. So the exit
// handler asks every reading to stop and waits for them, a bounded time: a
// reading that hangs in its open is left behind, as before.
constexpr std::chrono::seconds kEndWait{5};

struct Running {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  std::stop_source ending;
};

Running& running();

void end_readings() {
  Running& r = running();
  r.ending.request_stop();
  std::unique_lock lock(r.mutex);
  r.changed.wait_for(lock, kEndWait, [&r] { return r.count == 0; });
}

Running& running() {
  static Running* readings = [] {
    auto* made = new Running();  // outlives every exit handler
    std::atexit(end_readings);
    return made;
  }();
  return *readings;
}

void reading_ended() {
  Running& r = running();
  {
    std::lock_guard lock(r.mutex);
    --r.count;
  }
  r.changed.notify_all();
}

}  // namespace

TrustReading::TrustReading() : shared_(std::make_shared<Shared>()) {
  {
    Running& r = running();
    std::lock_guard lock(r.mutex);
    ++r.count;
  }
  try {
    std::thread([shared = shared_] {
      const std::stop_callback on_end(running().ending.get_token(), [&shared] { shared->stop.request_stop(); });
      std::optional<certstore::SigningTrust> database =
          certstore::nss_signing_issuers(shared->stop.get_token(), [&shared] {
            {
              std::lock_guard lock(shared->mutex);
              shared->inside = Clock::now();
            }
            shared->changed.notify_all();
          });
      {
        std::lock_guard lock(shared->mutex);
        shared->database = std::move(database);
        shared->ended = true;
      }
      shared->changed.notify_all();
      reading_ended();
    }).detach();
  } catch (const std::system_error&) {
    reading_ended();
    // No thread to read with: the database cannot be read now.
    shared_->database = unreadable();
    shared_->ended = true;
  }
}

TrustReading::~TrustReading() { shared_->stop.request_stop(); }

bool TrustReading::ended() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->ended;
}

std::optional<SignerTrust> TrustReading::wait(const std::stop_token& stop, std::chrono::milliseconds limit) {
  std::unique_lock lock(shared_->mutex);
  for (;;) {
    if (shared_->ended) {
      if (!shared_->database) return std::nullopt;
      return SignerTrust(*shared_->database);
    }
    if (!shared_->inside) {
      // Behind this process's own use of the database: no limit.
      shared_->changed.wait(lock, stop, [this] { return shared_->ended || shared_->inside.has_value(); });
    } else {
      const Clock::time_point until = *shared_->inside + limit;
      if (Clock::now() >= until) return SignerTrust(unreadable());
      shared_->changed.wait_until(lock, stop, until, [this] { return shared_->ended; });
    }
    if (stop.stop_requested()) {
      shared_->stop.request_stop();
      return std::nullopt;
    }
  }
}

}  // namespace folvane::lock
