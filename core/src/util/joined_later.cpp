/*
 * Holds at most one thread waiting to be joined: each call swaps its own in under a mutex and
 * joins the one it replaced.
 */
#include "util/joined_later.h"

#include <mutex>
#include <utility>

namespace folvane::util {
namespace {

struct Held {
  std::mutex mutex;
  std::thread thread;
  // Destroying a joinable std::thread ends the program, so the last one is joined at exit.
  ~Held() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

void join_later(std::thread thread) {
  static Held held;
  std::thread earlier;
  {
    std::lock_guard<std::mutex> lock(held.mutex);
    earlier = std::exchange(held.thread, std::move(thread));
  }
  // Joined outside the lock, so a slow thread holds up only this caller.
  if (earlier.joinable()) earlier.join();
}

}  // namespace folvane::util
