// Loads build/dist/libfolvane_core.so through dlopen, as the application
// does, installs a recording post function and offers calls by id.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "folvane/bridge/abi.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::test {

using bridge::Bytes;

// One decoded reply frame.
struct Reply {
  std::uint8_t action = 0xFF;
  Bytes payload;  // everything after the action byte
  Bytes raw;      // the whole frame
  // The text of an error (1) or panic (3) reply.
  std::string text() const;
  template <class T>
  T value() const {
    return bridge::decode<T>(payload.data(), payload.size());
  }
};

class CoreHarness {
 public:
  // The library loaded once per process, with the recording post function.
  static CoreHarness& get();

  // Encodes arguments with the shared codec.
  template <class... A>
  static Bytes args(const A&... a) {
    bridge::WireWriter w;
    bridge::write_args(w, a...);
    return Bytes(w.data(), w.data() + w.size());
  }

  // Copies `message` into a core vector of `vec_len` bytes (default: its
  // size) and dispatches with `used_len` (default: its size).
  std::int64_t dispatch_async(int id, const Bytes& message, std::optional<std::int32_t> vec_len = {},
                              std::optional<std::int32_t> used_len = {});
  std::optional<Reply> wait_reply(std::int64_t port, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // A reply already delivered (without waiting), if any.
  std::optional<Reply> poll_reply(std::int64_t port);
  int replies_for(std::int64_t port);
  Reply call_async(int id, const Bytes& message);

  Reply call_sync(int id, const Bytes& message, std::optional<std::int32_t> vec_len = {},
                  std::optional<std::int32_t> used_len = {});
  CoreSyncResult raw_sync(int id, const Bytes& message);

  // Whether the recording post function accepts messages.
  void set_accepting(bool accept);

  void* symbol(const char* name) const;
  decltype(&core_content_hash) content_hash;
  decltype(&core_vec_new) vec_new;
  decltype(&core_vec_resize) vec_resize;
  decltype(&core_vec_free) vec_free;
  decltype(&core_free_sync_result) free_sync_result;
  decltype(&core_dispatch_async) dispatch_async_raw;
  decltype(&core_dispatch_sync) dispatch_sync_raw;
  decltype(&core_store_post_function) store_post_function;
  decltype(&core_init_post_api) init_post_api;
  decltype(&core_create_shutdown_callback) create_shutdown_callback;

 private:
  CoreHarness();
  std::uint8_t* copy_into_vector(const Bytes& message, std::int32_t vec_len);
  void* handle_ = nullptr;
};

// Shorthands that call through the process-wide harness.
inline CoreHarness& core() { return CoreHarness::get(); }

}  // namespace folvane::test
