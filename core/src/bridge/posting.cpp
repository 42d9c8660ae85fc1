// The post function slot, the shutdown callbacks and the release of posted
// replies.
#include "bridge/posting.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "folvane/bridge/abi.h"

namespace folvane::bridge {
namespace {

// Read by every worker while a shutdown callback may replace it.
std::atomic<FolvanePostFn> g_post{nullptr};
// Callbacks handed out and not yet run; core_create_shutdown_callback raises it and
// shutdown_callback lowers it.
std::atomic<std::uint64_t> g_live_shutdown_callbacks{0};
std::atomic<void*> g_runtime_post_message{nullptr};
std::atomic<FolvanePrintDialogFn> g_print_dialog{nullptr};
std::atomic<FolvanePrintProgressFn> g_print_progress{nullptr};

// What a reply owns: the bytes handed to the runtime.
struct PostedOwner {
  // Start of the malloc'd block, which can lie before the frame itself when the frame was built in
  // place.
  std::uint8_t* bytes;
};

// Takes the place of the post function after shutdown. It releases the message itself and answers
// true, so post_block neither frees the block a second time nor writes a warning.
bool drop_everything(std::int64_t, FolvanePostedBytes* message) {
  if (message && message->release) message->release(nullptr, message->owner);
  return true;
}

void shutdown_callback(void*) {
  // fetch_sub returns the count before the decrement: with two callbacks out, the first sees 2 and
  // changes nothing, the second sees 1 and swaps the post function.
  if (g_live_shutdown_callbacks.fetch_sub(1) == 1) g_post.store(&drop_everything);
}

void warn_unposted(std::int64_t port) {
  std::fprintf(stdout, "folvane_core: antwoord voor poort %lld kon niet worden afgeleverd\n",
               static_cast<long long>(port));
  std::fflush(stdout);
}

}  // namespace

void start_success(WireWriter& w) { w.scalar<std::uint8_t>(0); }

void write_error_reply(WireWriter& w, std::string_view text) {
  w.scalar<std::uint8_t>(1);
  w.string(text);
}

void write_panic_reply(WireWriter& w, std::string_view text) {
  w.scalar<std::uint8_t>(3);
  w.string(text.empty() ? kNoFailureText : text);
}

namespace {

// Posts the frame at `frame` (inside the malloc'd `block`, which the
// message's owner frees).
bool post_block(std::int64_t port, std::uint8_t* block, const std::uint8_t* frame, std::int64_t length) noexcept {
  auto* owner = static_cast<PostedOwner*>(std::malloc(sizeof(PostedOwner)));
  if (!owner) {
    // No owner exists yet to free the block, so it is freed directly.
    std::free(block);
    warn_unposted(port);
    return false;
  }
  owner->bytes = block;
  // The struct lives on this stack frame, so a post function must copy what it needs from it
  // before returning; the frame's bytes stay valid until the release function runs.
  FolvanePostedBytes message{frame, length, &core_free_posted_bytes, owner};
  // Loaded once, so the null test and the call use the same function even if a shutdown callback
  // replaces it in between.
  const FolvanePostFn post = g_post.load();
  bool accepted = false;
  if (post) {
    try {
      accepted = post(port, &message);
    } catch (...) {
      accepted = false;
    }
  }
  // Only a refused message is freed here. Once accepted, the release function may already have run
  // on another thread, so `owner` must not be touched.
  if (!accepted) {
    core_free_posted_bytes(nullptr, owner);
    warn_unposted(port);
  }
  return accepted;
}

}  // namespace

bool post_reply(std::int64_t port, WireWriter&& reply) noexcept {
  const std::int64_t length = static_cast<std::int64_t>(reply.size());
  std::uint8_t* bytes = reply.release_trimmed();
  return post_block(port, bytes, bytes, length);
}

bool post_reply(std::int64_t port, ReplyFrame&& reply) noexcept {
  // Length and frame address are read first, because release_block clears both the length and the
  // block pointer they come from.
  const std::int64_t length = static_cast<std::int64_t>(reply.size());
  const std::uint8_t* frame = reply.data();
  return post_block(port, reply.release_block(), frame, length);
}

FolvanePrintDialogFn runtime_print_dialog() { return g_print_dialog.load(); }

FolvanePrintProgressFn runtime_print_progress() { return g_print_progress.load(); }

}  // namespace folvane::bridge

using namespace folvane::bridge;

extern "C" {

void core_free_posted_bytes(void*, void* owner) {
  if (!owner) return;
  auto* o = static_cast<PostedOwner*>(owner);
  std::free(o->bytes);
  std::free(o);
}

void core_store_post_function(FolvanePostFn post) { g_post.store(post); }

intptr_t core_init_post_api(void* runtime_api) {
  const auto* api = static_cast<const FolvaneRuntimeApi*>(runtime_api);
  // On a missing table or another major version nothing is stored, and the slots keep what they
  // held.
  if (!api || api->major != FOLVANE_RUNTIME_API_MAJOR) return -1;
  // A null entry list ends the loop at once and still counts as success.
  for (int32_t i = 0; api->entries && i < api->entry_count; ++i) {
    const FolvaneRuntimeApiEntry& e = api->entries[i];
    if (e.name && std::strcmp(e.name, FOLVANE_RUNTIME_POST_MESSAGE) == 0) {
      g_runtime_post_message.store(e.function);
      // The runtime's own poster serves until the application stores one.
      FolvanePostFn expected = nullptr;
      // Fills the slot only while it is null, so a function stored earlier through
      // core_store_post_function is kept.
      g_post.compare_exchange_strong(expected, reinterpret_cast<FolvanePostFn>(e.function));
    } else if (e.name && std::strcmp(e.name, FOLVANE_RUNTIME_PRINT_DIALOG) == 0) {
      g_print_dialog.store(reinterpret_cast<FolvanePrintDialogFn>(e.function));
    } else if (e.name && std::strcmp(e.name, FOLVANE_RUNTIME_PRINT_PROGRESS) == 0) {
      g_print_progress.store(reinterpret_cast<FolvanePrintProgressFn>(e.function));
    }
  }
  return 0;
}

FolvaneShutdownFn core_create_shutdown_callback(void) {
  // Counted at creation, so each call must be matched by one run of the callback; one that never
  // runs keeps the post function in place.
  g_live_shutdown_callbacks.fetch_add(1);
  return &shutdown_callback;
}



void core_deliver_callback_output(int32_t, uint8_t* ptr, int32_t vec_len, int32_t) {
  // No function of the table waits for an application-side callback: take
  // the vector over and free it.
  core_vec_free(ptr, vec_len);
}

}  // extern "C"
