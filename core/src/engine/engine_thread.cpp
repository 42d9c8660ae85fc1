#include "engine/engine_thread.h"

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/command_channel.h"
#include "engine/command_execution.h"
#include "engine/engine_loop.h"
#include "pdfium/pdfium_loader.h"
#include "util/heap_keeping.h"
#include "util/thread_heap.h"

namespace folvane::engine {
namespace {

// Set once, by the start that succeeded; never cleared. The channel lives as
// long as the process.
std::atomic<CommandChannel*> g_sender{nullptr};

// Starts in progress: a second caller waits for the first one's result.
struct StartState {
  std::mutex mu;
  std::condition_variable done;
  bool starting = false;
  std::uint64_t finished_starts = 0;
  std::optional<Result<Unit>> last_result;
};

StartState& start_state() {
  static StartState* s = new StartState;
  return *s;
}

struct ThreadStart {
  std::optional<std::string> folder;
  // Used by the thread only after it reported success; until then the
  // starter owns it.
  CommandChannel* channel = nullptr;
  std::promise<Result<Unit>> started;
};

void* engine_thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  pthread_setname_np(pthread_self(), "pdf-engine");
  util::keep_freed_heap();
  util::advise_thread_heap_huge();
  try {
    auto bound = pdfium::bind_pdfium(start->folder);
    if (auto* failure = std::get_if<std::string>(&bound)) {
      start->started.set_value(EngineError::engine(*failure));
      return nullptr;
    }
    const pdfium::Pdfium& api = *std::get<const pdfium::Pdfium*>(bound);
    CommandChannel* channel = start->channel;
    start->started.set_value(Unit{});
    start.reset();
    engine_loop(api, *channel);
    channel->close_receiver();
  } catch (...) {
    // Only a failure before the start was reported can land here; the
    // starter then sees the start channel closed.
  }
  return nullptr;
}

Result<Unit> launch(const std::optional<std::string>& folder) {
  auto channel = std::make_unique<CommandChannel>();
  auto start = std::make_unique<ThreadStart>();
  start->folder = folder;
  start->channel = channel.get();
  std::future<Result<Unit>> started = start->started.get_future();

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kEngineStackBytes);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const int rc = pthread_create(&thread, &attr, &engine_thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) return EngineError::engine(std::error_code(rc, std::generic_category()).message());
  start.release();  // the thread owns it now

  Result<Unit> result = [&]() -> Result<Unit> {
    try {
      return started.get();
    } catch (const std::future_error&) {
      return EngineError::engine("engine-thread gestopt");
    }
  }();
  // The engine thread now runs on the channel for the life of the process.
  if (result) g_sender.store(channel.release(), std::memory_order_release);
  return result;
}

}  // namespace

Result<Unit> start_engine(const std::optional<std::string>& pdfium_folder) {
  StartState& s = start_state();
  std::unique_lock<std::mutex> lock(s.mu);
  if (engine_running()) return Unit{};
  if (s.starting) {
    const std::uint64_t awaited = s.finished_starts + 1;
    s.done.wait(lock, [&] { return s.finished_starts >= awaited; });
    return *s.last_result;
  }
  s.starting = true;
  lock.unlock();
  Result<Unit> result = guarded([&] { return launch(pdfium_folder); });
  lock.lock();
  s.starting = false;
  ++s.finished_starts;
  s.last_result = result;
  s.done.notify_all();
  return result;
}

bool engine_running() { return g_sender.load(std::memory_order_acquire) != nullptr; }

std::optional<EngineError> send_command(EngineCommand&& command) {
  CommandChannel* channel = g_sender.load(std::memory_order_acquire);
  if (!channel) return EngineError::not_started();
  if (!channel->send(std::move(command))) return EngineError::engine("engine gestopt");
  return std::nullopt;
}

}  // namespace folvane::engine
