// Loads build/dist/libfolvane_core.so through dlopen, as the application
// does, installs a recording post function and offers calls by id.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "folvane/bridge/abi.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::test {

using bridge::Bytes;

// One decoded reply frame.
struct Reply {
  std::uint8_t action = 0xFF;
  Bytes raw;  // the whole frame
  // Everything after the action byte.
  std::span<const std::uint8_t> payload() const {
    if (raw.empty()) return {};
    return {raw.data() + 1, raw.size() - 1};
  }
  // The text of an error (1) or panic (3) reply.
  std::string text() const;
  // The success value; a ByteView points into this reply.
  template <class T>
  T value() const {
    return bridge::decode<T>(payload().data(), payload().size());
  }
};

// A reply as the core posted it, not copied out (the way the program's
// runtime hands it to its handler); the core's bytes are released when the
// last copy of this is dropped.
class PostedReply {
 public:
  PostedReply() = default;
  explicit PostedReply(const FolvanePostedBytes& message);

  std::uint8_t action() const { return frame().empty() ? 0xFF : frame()[0]; }
  std::span<const std::uint8_t> frame() const { return message_ ? std::span(message_->data, message_->length) : std::span<const std::uint8_t>{}; }
  std::span<const std::uint8_t> payload() const { return frame().empty() ? frame() : frame().subspan(1); }
  std::string text() const { return bridge::decode<std::string>(payload().data(), payload().size()); }
  // The success value; a ByteView points into the core's bytes.
  template <class T>
  T value() const {
    return bridge::decode<T>(payload().data(), payload().size());
  }

 private:
  // Made once, in place: its end releases the core's bytes.
  struct Posted {
    const std::uint8_t* data;
    std::size_t length;
    FolvaneReleaseFn release;
    void* owner;
    ~Posted() {
      if (release) release(nullptr, owner);
    }
  };
  std::shared_ptr<const Posted> message_;
};

// Writers with the codec's operations: one that only counts, one that fills
// memory of a size counted before.
class SizeCounter {
 public:
  std::size_t size() const { return n_; }
  void raw(const void*, std::size_t n) { n_ += n; }
  template <class T>
  void scalar(T) { n_ += sizeof(T); }
  void boolean(bool) { n_ += 1; }
  void count(std::size_t) { n_ += 4; }
  void string(std::string_view s) { n_ += 4 + (bridge::is_valid_utf8(s) ? s.size() : bridge::to_valid_utf8(s).size()); }

 private:
  std::size_t n_ = 0;
};

class FillWriter {
 public:
  FillWriter(std::uint8_t* out, std::size_t size) : out_(out), size_(size) {}
  std::size_t written() const { return pos_; }
  void raw(const void* p, std::size_t n) {
    if (n > size_ - pos_) throw std::logic_error("arguments larger than counted");
    if (n) std::memcpy(out_ + pos_, p, n);
    pos_ += n;
  }
  template <class T>
  void scalar(T v) { raw(&v, sizeof(T)); }
  void boolean(bool v) { scalar<std::uint8_t>(v ? 1 : 0); }
  void count(std::size_t n) { scalar<std::int32_t>(static_cast<std::int32_t>(n)); }
  void string(std::string_view s) {
    if (bridge::is_valid_utf8(s)) {
      count(s.size());
      raw(s.data(), s.size());
    } else {
      const std::string fixed = bridge::to_valid_utf8(s);
      count(fixed.size());
      raw(fixed.data(), fixed.size());
    }
  }

 private:
  std::uint8_t* out_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

class CoreHarness {
 public:
  // The library loaded once per process, with the recording post function.
  static CoreHarness& get();

  // Encodes arguments with the shared codec.
  template <class... A>
  static Bytes args(const A&... a) {
    SizeCounter counter;
    bridge::write_args(counter, a...);
    Bytes out(counter.size());
    FillWriter w(out.data(), out.size());
    bridge::write_args(w, a...);
    return out;
  }

  // Encodes the arguments straight into a core vector, dispatches and waits
  // for the reply (large arguments are copied once).
  template <class... A>
  Reply call(int id, const A&... a) {
    SizeCounter counter;
    bridge::write_args(counter, a...);
    const auto n = static_cast<std::int32_t>(counter.size());
    std::uint8_t* v = vec_new(n);
    FillWriter w(v, counter.size());
    bridge::write_args(w, a...);
    return reply_of(id, dispatch_vector(id, v, n, n));
  }

  // Copies `message` into a core vector of `vec_len` bytes (default: its
  // size) and dispatches with `used_len` (default: its size).
  std::int64_t dispatch_async(int id, const Bytes& message, std::optional<std::int32_t> vec_len = {},
                              std::optional<std::int32_t> used_len = {});
  // Waits for the port's next reply and takes it from the mailbox.
  std::optional<Reply> wait_reply(std::int64_t port, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // A reply already delivered (without waiting), if any.
  std::optional<Reply> poll_reply(std::int64_t port);
  // How many replies the port has been sent in all.
  int replies_for(std::int64_t port);
  Reply call_async(int id, const Bytes& message);
  // Dispatches a vector the caller filled (from vec_new) and waits for the
  // reply, taken as the core posted it.
  PostedReply call_posted(int id, std::uint8_t* vector, std::int32_t vec_len, std::int32_t used_len);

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
  std::int64_t dispatch_vector(int id, std::uint8_t* vector, std::int32_t vec_len, std::int32_t used_len);
  Reply reply_of(int id, std::int64_t port);
  void* handle_ = nullptr;
};

// Shorthands that call through the process-wide harness.
inline CoreHarness& core() { return CoreHarness::get(); }

}  // namespace folvane::test
