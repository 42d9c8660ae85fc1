// A stand-in for libfolvane_core behind the nine exports the application
// binds: it records every vector, dispatch and release, answers synchronous
// calls with frames the test chooses and posts asynchronous replies through
// the application's runtime, as a worker of the core would.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
#include "bridge/ui_runtime.h"
#include "folvane/bridge/function_table.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::test {

using app::CoreExports;
using bridge::Bytes;

// Encodes values with the shared codec.
template <class... A>
Bytes wireBytes(const A&... values) {
  bridge::WireWriter w;
  bridge::write_args(w, values...);
  return Bytes(w.data(), w.data() + w.size());
}

// A success frame: action 0, then the values.
template <class... A>
Bytes okFrame(const A&... values) {
  Bytes frame{0};
  const Bytes payload = wireBytes(values...);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

// An error (1) or panic (3) frame with its text.
inline Bytes textFrame(std::uint8_t action, const std::string& text) {
  Bytes frame{action};
  const Bytes payload = wireBytes(text);
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}

struct FakeCore {
  struct Dispatch {
    int id;
    std::int64_t port;  // 0 for synchronous calls
    Bytes message;      // the written bytes
    std::int32_t capacity;
  };

  std::vector<Dispatch> dispatches;
  std::vector<std::pair<std::int32_t, std::int32_t>> resizes;  // old, new capacity
  int vectorsCreated = 0;
  int vectorsFreed = 0;  // resized to nothing or taken by a dispatch
  std::vector<std::int32_t> freedSyncLengths;
  int releases = 0;
  std::int32_t hash = bridge::kContentHash;
  FolvanePostFn storedPost = nullptr;
  const FolvaneRuntimeApi* runtimeApi = nullptr;
  int shutdownCallbacksCreated = 0;
  // Answers of synchronous calls (a frame; nullopt gives the empty result).
  std::function<std::optional<Bytes>(int id, const Bytes& message)> syncAnswer = [](int, const Bytes&) {
    return std::optional<Bytes>(Bytes{0});
  };
  // Answers of asynchronous calls, posted at once; nullopt leaves the call
  // unanswered until the test replies itself.
  std::function<std::optional<Bytes>(int id, const Bytes& message)> asyncAnswer = [](int, const Bytes&) {
    return std::optional<Bytes>();
  };

  static FakeCore& get() {
    static FakeCore* core = new FakeCore;
    return *core;
  }
  static void reset() { get() = FakeCore(); }

  static CoreExports exports() {
    CoreExports e;
    e.dispatch_async = &dispatchAsync;
    e.dispatch_sync = &dispatchSync;
    e.content_hash = [] { return get().hash; };
    e.vec_new = &vecNew;
    e.vec_resize = &vecResize;
    e.free_sync_result = [](CoreSyncResult r) {
      get().freedSyncLengths.push_back(r.len);
      if (r.len > 0) std::free(r.ptr);
    };
    e.init_post_api = [](void* api) -> intptr_t {
      get().runtimeApi = static_cast<const FolvaneRuntimeApi*>(api);
      return 0;
    };
    e.store_post_function = [](FolvanePostFn post) { get().storedPost = post; };
    e.create_shutdown_callback = []() -> FolvaneShutdownFn {
      ++get().shutdownCallbacksCreated;
      return [](void*) {};
    };
    return e;
  }

  // Posts `frame` to `port` through the application's post function, as a
  // worker does; a refused reply is freed here, as the core frees it.
  static bool reply(std::int64_t port, const Bytes& frame) {
    auto* owner = new Bytes(frame);
    FolvanePostedBytes message{owner->data(), static_cast<std::int64_t>(owner->size()), &release, owner};
    const bool taken = app::UiRuntime::post(port, &message);
    if (!taken) release(nullptr, owner);
    return taken;
  }
  // The same from another thread.
  static bool replyFromWorker(std::int64_t port, const Bytes& frame) {
    bool taken = false;
    std::thread([&] { taken = reply(port, frame); }).join();
    return taken;
  }

  const Dispatch& last() const { return dispatches.back(); }

 private:
  static void release(void*, void* owner) {
    ++get().releases;
    delete static_cast<Bytes*>(owner);
  }
  static std::uint8_t* vecNew(std::int32_t len) {
    ++get().vectorsCreated;
    return static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(len) + 1, 1));
  }
  static std::uint8_t* vecResize(std::uint8_t* ptr, std::int32_t oldLen, std::int32_t newLen) {
    get().resizes.emplace_back(oldLen, newLen);
    if (newLen == 0) {
      ++get().vectorsFreed;
      std::free(ptr);
      return nullptr;
    }
    auto* p = static_cast<std::uint8_t*>(std::realloc(ptr, static_cast<std::size_t>(newLen)));
    if (newLen > oldLen) std::memset(p + oldLen, 0, static_cast<std::size_t>(newLen - oldLen));
    return p;
  }
  static Bytes take(std::uint8_t* ptr, std::int32_t used) {
    Bytes message(ptr, ptr + used);
    std::free(ptr);
    ++get().vectorsFreed;
    return message;
  }
  static void dispatchAsync(std::int32_t id, std::int64_t port, std::uint8_t* ptr, std::int32_t capacity,
                            std::int32_t used) {
    FakeCore& core = get();
    core.dispatches.push_back({id, port, take(ptr, used), capacity});
    if (auto frame = core.asyncAnswer(id, core.last().message)) reply(port, *frame);
  }
  static CoreSyncResult dispatchSync(std::int32_t id, std::uint8_t* ptr, std::int32_t capacity, std::int32_t used) {
    FakeCore& core = get();
    core.dispatches.push_back({id, 0, take(ptr, used), capacity});
    static std::uint8_t placeholder = 0;
    const std::optional<Bytes> frame = core.syncAnswer(id, core.last().message);
    if (!frame || frame->empty()) return CoreSyncResult{&placeholder, 0};
    auto* bytes = static_cast<std::uint8_t*>(std::malloc(frame->size()));
    std::memcpy(bytes, frame->data(), frame->size());
    return CoreSyncResult{bytes, static_cast<std::int32_t>(frame->size())};
  }
};

// Initialises the process's CoreLib with the fake core once, and resets
// the fake's records for the next test.
inline void useFakeCore() {
  FakeCore::reset();
  if (!app::CoreLib::instance().isInitialized()) {
    app::CoreLib::instance().initWith(FakeCore::exports(), QStringLiteral("fake core"));
  }
}

}  // namespace folvane::test
