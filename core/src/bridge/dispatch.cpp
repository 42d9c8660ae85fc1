// The two dispatchers and the per-id argument decoders, generated from the
// function table.
#include <array>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "bridge/bodies.h"
#include "bridge/memory.h"
#include "bridge/message.h"
#include "bridge/posting.h"
#include "bridge/worker_pool.h"
#include "folvane/bridge/abi.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::bridge {
namespace {

// Runs `body`; an internal failure becomes the panic reply (action 3) in `w`.
template <class F>
void panic_guarded(WireWriter& w, F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& e) {
    // The body may have written part of its reply before it threw, so the writer starts afresh;
    // otherwise the panic frame would follow a half-written success frame.
    w = WireWriter();
    write_panic_reply(w, e.what());
  } catch (...) {
    w = WireWriter();
    write_panic_reply(w, kNoFailureText);
  }
}

// Runs a body and writes its reply frame.
template <int Id>
void run_body(WireWriter& w, typename Fn<Id>::Args&& args) noexcept {
  using F = Fn<Id>;
  using R = typename F::Result;
  panic_guarded(w, [&] {
    auto out = std::apply(api::Body<Id>::fn, std::move(args));
    // A body that can fail returns an outcome, and write_outcome picks the success or the error
    // frame from it; the other bodies return the bare value, which follows the success octet
    // directly.
    if constexpr (F::can_fail) {
      write_outcome<R>(w, out);
    } else {
      start_success(w);
      Wire<R>::write(w, out);
    }
  });
}

// Runs a frame body: its frame when it answers one, else its failure
// written to `w` as run_body writes it.
template <int Id>
std::optional<ReplyFrame> run_frame_body(WireWriter& w, typename Fn<Id>::Args&& args) noexcept {
  static_assert(Fn<Id>::can_fail && Fn<Id>::mode == Mode::Async);
  std::optional<ReplyFrame> frame;
  panic_guarded(w, [&] {
    auto out = std::apply(api::FrameBody<Id>::run, std::move(args));
    // On an error `frame` stays empty and the reply sits in `w`, which is how the caller tells the
    // two cases apart.
    if (out.ok()) frame = std::move(out.value());
    else write_error_reply(w, out.error());
  });
  return frame;
}

// Runs a message body (it may keep the message's block) and writes its
// reply frame.
template <int Id>
void run_message_body(WireWriter& w, ArgumentMessage& message, typename Fn<Id>::Args&& args) noexcept {
  static_assert(Fn<Id>::can_fail && Fn<Id>::mode == Mode::Async);
  panic_guarded(w, [&] {
    // The message goes in front of the decoded arguments, by reference, so the body can take its
    // block while the job still owns the message object.
    auto out = std::apply([&](auto&&... a) { return api::MessageBody<Id>::run(message, std::move(a)...); }, std::move(args));
    write_outcome<typename Fn<Id>::Result>(w, out);
  });
}

// Whether an argument list reads byte lists in place (ByteView): its
// message must then stay until the body has run.
template <class Tuple>
struct ReadsInPlace;
// Folds over the argument types: a tuple of an int and a ByteView gives true, an empty tuple
// false. The match is exact, so a ByteView nested inside another argument type does not count.
template <class... A>
struct ReadsInPlace<std::tuple<A...>> : std::bool_constant<(std::is_same_v<A, ByteView> || ...)> {};

// One queued call. It runs once, because run() moves the arguments out, and it keeps the message
// alive for as long as the arguments may point into it.
template <int Id>
class BodyJob final : public PoolJob {
 public:
  BodyJob(std::int64_t port, typename Fn<Id>::Args&& args, std::unique_ptr<ArgumentMessage> message)
      : port_(port), args_(std::move(args)), message_(std::move(message)) {}
  void run() noexcept override {
    try {
      WireWriter w;
      if constexpr (api::HasFrameBody<Id>) {
        if (std::optional<ReplyFrame> frame = run_frame_body<Id>(w, std::move(args_))) {
          // The frame brings its own block, so `w` stays unused here and the message is freed only
          // with the job.
          post_reply(port_, std::move(*frame));
          return;
        }
      } else if constexpr (api::HasMessageBody<Id>) {
        // wire_fn passes a null message unless the arguments read in place, so this check is what
        // makes dereferencing message_ below valid.
        static_assert(ReadsInPlace<typename Fn<Id>::Args>::value, "a message body reads its message in place");
        run_message_body<Id>(w, *message_, std::move(args_));
      } else {
        run_body<Id>(w, std::move(args_));
      }
      // The reply is complete in `w` by now, so the argument block can go before the post instead
      // of staying allocated alongside the reply.
      message_.reset();
      post_reply(port_, std::move(w));
    } catch (...) {
      // Only an allocation failure while writing the panic reply lands here;
      // the call stays unanswered and the worker carries on.
    }
  }

 private:
  std::int64_t port_;
  typename Fn<Id>::Args args_;
  std::unique_ptr<ArgumentMessage> message_;  // the bytes the arguments view, if any
};

// Decodes on the calling thread and leaves the body to the pool or the engine. A decoding failure
// is answered from here with a panic reply, since no job exists yet to do it.
template <int Id>
void wire_fn(std::int64_t port, std::uint8_t* ptr, std::int32_t vec_len, std::int32_t used_len) {
  WorkerPool& pool = WorkerPool::instance();
  try {
    try {
      auto message = std::make_unique<ArgumentMessage>(ptr, vec_len, used_len);
      WireReader reader = message->reader();
      auto args = ArgsReader<typename Fn<Id>::Args>::read(reader);
      if constexpr (ReadsInPlace<typename Fn<Id>::Args>::value) {
        static_assert(!api::HasEngineBody<Id>, "the engine's bodies take no views of the message");
      } else {
        // The decoded arguments own their values, so the vector is freed before the call waits in
        // the queue; the job then receives a null message.
        message.reset();
      }
      if constexpr (api::HasEngineBody<Id>) {
        // The engine body starts on this thread and gets the port's answer as its first argument,
        // to call when its outcome is known.
        std::apply([port](auto&&... a) { api::EngineBody<Id>::start(PortAnswer<typename Fn<Id>::Result>(port),
                                                                    std::move(a)...); },
                   std::move(args));
      } else {
        pool.submit(std::make_unique<BodyJob<Id>>(port, std::move(args), std::move(message)));
      }
    } catch (const std::exception& e) {
      WireWriter w;
      write_panic_reply(w, e.what());
      post_reply(port, std::move(w));
    }
  } catch (...) {
    // A failure while reporting the failure: the call gets no reply.
  }
}

template <int Id>
CoreSyncResult to_sync_result(WireWriter&& w) {
  const auto len = static_cast<std::int32_t>(w.size());
  // An empty reply has no block to hand over; the placeholder keeps the pointer non-null, and
  // core_free_sync_result ignores it.
  if (len == 0) return CoreSyncResult{placeholder_address(), 0};
  return CoreSyncResult{w.release_trimmed(), len};
}

// Runs the whole call on the calling thread. The message is a local of the inner block, so
// arguments that view it stay valid until run_body has written the reply.
template <int Id>
CoreSyncResult sync_fn(std::uint8_t* ptr, std::int32_t vec_len, std::int32_t used_len) {
  WorkerPool::instance();
  try {
    WireWriter w;
    try {
      ArgumentMessage message(ptr, vec_len, used_len);
      WireReader reader = message.reader();
      auto args = ArgsReader<typename Fn<Id>::Args>::read(reader);
      if constexpr (!ReadsInPlace<typename Fn<Id>::Args>::value) message.release();
      run_body<Id>(w, std::move(args));
    } catch (const std::exception& e) {
      // run_body turns the body's own failures into replies, so what arrives here was thrown
      // before it, for instance while decoding.
      w = WireWriter();
      write_panic_reply(w, e.what());
    }
    return to_sync_result<Id>(std::move(w));
  } catch (...) {
    return CoreSyncResult{placeholder_address(), 0};
  }
}

using AsyncEntry = void (*)(std::int64_t, std::uint8_t*, std::int32_t, std::int32_t);
using SyncEntry = CoreSyncResult (*)(std::uint8_t*, std::int32_t, std::int32_t);

// A null entry marks a function of the other mode, which the dispatcher refuses; the branch not
// taken is never instantiated for that id.
template <int Id>
constexpr AsyncEntry async_entry() {
  if constexpr (Fn<Id>::mode == Mode::Async) return &wire_fn<Id>;
  else return nullptr;
}
template <int Id>
constexpr SyncEntry sync_entry() {
  if constexpr (Fn<Id>::mode == Mode::Sync) return &sync_fn<Id>;
  else return nullptr;
}

template <int... Ids>
constexpr std::array<AsyncEntry, sizeof...(Ids) + 1> make_async_table(std::integer_sequence<int, Ids...>) {
  // Ids start at 1, so slot 0 is null and the sequence shifts by one: three functions give four
  // slots, null and then ids 1, 2 and 3.
  return {nullptr, async_entry<Ids + 1>()...};
}
template <int... Ids>
constexpr std::array<SyncEntry, sizeof...(Ids) + 1> make_sync_table(std::integer_sequence<int, Ids...>) {
  return {nullptr, sync_entry<Ids + 1>()...};
}

constexpr auto kAsyncTable = make_async_table(std::make_integer_sequence<int, kFunctionCount>{});
constexpr auto kSyncTable = make_sync_table(std::make_integer_sequence<int, kFunctionCount>{});

}  // namespace
}  // namespace folvane::bridge

using namespace folvane::bridge;

extern "C" {

void core_dispatch_async(int32_t id, int64_t port, uint8_t* ptr, int32_t vec_len, int32_t used_len) {
  // The range is tested first because the id indexes the table. An id of a synchronous function is
  // in range but has a null slot, and stops the process as well.
  if (id < 1 || id > kFunctionCount || kAsyncTable[id] == nullptr) {
    fatal_internal("onbekende asynchrone functie", id);
  }
  kAsyncTable[id](port, ptr, vec_len, used_len);
}

CoreSyncResult core_dispatch_sync(int32_t id, uint8_t* ptr, int32_t vec_len, int32_t used_len) {
  if (id < 1 || id > kFunctionCount || kSyncTable[id] == nullptr) {
    fatal_internal("onbekende synchrone functie", id);
  }
  return kSyncTable[id](ptr, vec_len, used_len);
}

int32_t core_content_hash(void) { return kContentHash; }

}  // extern "C"
