/*
 * Runs calls against the loaded core and collects its answers. An asynchronous call takes a fresh
 * port, and the core answers through record_post, which files the reply in a process-wide mailbox
 * under that port and wakes the waiting threads. A reply is normally copied out and released at
 * once; call_posted instead marks its port beforehand and gets the core's own bytes. Synchronous
 * calls bypass the mailbox and copy the returned buffer before freeing it.
 */
#include "harness/core_harness.h"

#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>

namespace folvane::test {
namespace {

// The mutex guards the maps and the set; the two atomics are used without it.
struct Mailbox {
  std::mutex mu;
  std::condition_variable cv;
  std::map<std::int64_t, std::deque<Bytes>> replies;  // delivered, not yet taken
  std::set<std::int64_t> kept_ports;                      // replies taken as posted
  std::map<std::int64_t, PostedReply> kept;               // delivered there, not yet taken
  // Counts deliveries and is not lowered when a reply is taken, so a second reply to one call can
  // be noticed.
  std::map<std::int64_t, int> delivered;
  std::atomic<bool> accepting{true};
  std::atomic<std::int64_t> next_port{1};
};

// Never deleted, so a core thread that posts while the process exits still finds a live mutex.
Mailbox& mailbox() {
  static Mailbox* m = new Mailbox;
  return *m;
}

// A refusal returns before the message is touched: it is neither copied nor released here.
bool record_post(std::int64_t port, FolvanePostedBytes* message) {
  Mailbox& m = mailbox();
  if (!m.accepting.load()) return false;
  {
    std::lock_guard<std::mutex> lock(m.mu);
    // erase succeeds once per marked port, so only its first reply is kept as posted; a later one
    // takes the copying path. The PostedReply now owns the release, so it must not be called here
    // as well.
    if (m.kept_ports.erase(port)) {
      m.kept.emplace(port, PostedReply(*message));
      ++m.delivered[port];
      m.cv.notify_all();
      return true;
    }
  }
  // Copying and releasing happen outside the lock, so a large reply does not hold up other ports.
  Bytes copy(message->data, message->data + message->length);
  // The runtime owns the bytes now; release them at once, as a runtime that
  // copies out would.
  message->release(nullptr, message->owner);
  {
    std::lock_guard<std::mutex> lock(m.mu);
    m.replies[port].push_back(std::move(copy));
    ++m.delivered[port];
  }
  m.cv.notify_all();
  return true;
}

// An empty frame keeps the default action 0xFF.
Reply to_reply(Bytes&& frame) {
  Reply r;
  r.raw = std::move(frame);
  if (!r.raw.empty()) r.action = r.raw[0];
  return r;
}

template <class F>
F bind(void* handle, const char* name) {
  void* p = dlsym(handle, name);
  if (!p) throw std::runtime_error(std::string("missing export ") + name);
  return reinterpret_cast<F>(p);
}

}  // namespace

// The arguments build Posted directly inside the shared block. A temporary Posted copied in would
// release the bytes when it ended, and the stored one would release them again.
PostedReply::PostedReply(const FolvanePostedBytes& message)
    : message_(std::make_shared<const Posted>(message.data, static_cast<std::size_t>(message.length), message.release,
                                              message.owner)) {}

std::string Reply::text() const { return bridge::decode<std::string>(payload().data(), payload().size()); }

// If the constructor throws, the static stays unset and the next call tries again.
CoreHarness& CoreHarness::get() {
  static CoreHarness* h = new CoreHarness();
  return *h;
}

CoreHarness::CoreHarness() {
  // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a test; RTLD_LOCAL keeps
  // the core's symbols out of later lookups by other libraries.
  handle_ = dlopen(FOLVANE_CORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load core: ") + dlerror());
  content_hash = bind<decltype(content_hash)>(handle_, "core_content_hash");
  vec_new = bind<decltype(vec_new)>(handle_, "core_vec_new");
  vec_resize = bind<decltype(vec_resize)>(handle_, "core_vec_resize");
  vec_free = bind<decltype(vec_free)>(handle_, "core_vec_free");
  free_sync_result = bind<decltype(free_sync_result)>(handle_, "core_free_sync_result");
  dispatch_async_raw = bind<decltype(dispatch_async_raw)>(handle_, "core_dispatch_async");
  dispatch_sync_raw = bind<decltype(dispatch_sync_raw)>(handle_, "core_dispatch_sync");
  store_post_function = bind<decltype(store_post_function)>(handle_, "core_store_post_function");
  init_post_api = bind<decltype(init_post_api)>(handle_, "core_init_post_api");
  create_shutdown_callback = bind<decltype(create_shutdown_callback)>(handle_, "core_create_shutdown_callback");
  // Installed before get can hand out the harness, so no call is dispatched without a receiver.
  store_post_function(&record_post);
}

// Gives null for an unknown name, where bind throws.
void* CoreHarness::symbol(const char* name) const { return dlsym(handle_, name); }

void CoreHarness::set_accepting(bool accept) { mailbox().accepting.store(accept); }

// Copies the smaller of the two sizes: 10 message bytes into a vector of 4 keep the first 4, while
// 4 bytes into 10 leave the last 6 as vec_new made them.
std::uint8_t* CoreHarness::copy_into_vector(const Bytes& message, std::int32_t vec_len) {
  std::uint8_t* v = vec_new(vec_len);
  const std::size_t n = std::min<std::size_t>(message.size(), static_cast<std::size_t>(vec_len));
  if (n > 0) std::memcpy(v, message.data(), n);
  return v;
}

// The reply may arrive before this returns; it waits in the mailbox under the port, so nothing is
// lost.
std::int64_t CoreHarness::dispatch_vector(int id, std::uint8_t* vector, std::int32_t vec_len, std::int32_t used_len) {
  const std::int64_t port = mailbox().next_port.fetch_add(1);
  dispatch_async_raw(id, port, vector, vec_len, used_len);
  return port;
}

std::int64_t CoreHarness::dispatch_async(int id, const Bytes& message, std::optional<std::int32_t> vec_len,
                                         std::optional<std::int32_t> used_len) {
  const std::int32_t vl = vec_len.value_or(static_cast<std::int32_t>(message.size()));
  const std::int32_t ul = used_len.value_or(static_cast<std::int32_t>(message.size()));
  return dispatch_vector(id, copy_into_vector(message, vl), vl, ul);
}

std::optional<Reply> CoreHarness::wait_reply(std::int64_t port, std::chrono::milliseconds timeout) {
  Mailbox& m = mailbox();
  std::unique_lock<std::mutex> lock(m.mu);
  // The condition is tested before any sleep, so a reply already delivered returns at once, even
  // with the zero timeout of poll_reply.
  if (!m.cv.wait_for(lock, timeout, [&] { return !m.replies[port].empty(); })) return std::nullopt;
  auto& waiting = m.replies[port];
  Bytes frame = std::move(waiting.front());
  waiting.pop_front();
  // This ends the life of the reference above, so the frame has to be moved out first.
  if (waiting.empty()) m.replies.erase(port);
  return to_reply(std::move(frame));
}

std::optional<Reply> CoreHarness::poll_reply(std::int64_t port) {
  return wait_reply(port, std::chrono::milliseconds(0));
}

int CoreHarness::replies_for(std::int64_t port) {
  Mailbox& m = mailbox();
  std::lock_guard<std::mutex> lock(m.mu);
  const auto it = m.delivered.find(port);
  return it == m.delivered.end() ? 0 : it->second;
}

Reply CoreHarness::reply_of(int id, std::int64_t port) {
  auto r = wait_reply(port);
  if (!r) throw std::runtime_error("no reply for id " + std::to_string(id));
  return std::move(*r);
}

Reply CoreHarness::call_async(int id, const Bytes& message) { return reply_of(id, dispatch_async(id, message)); }

PostedReply CoreHarness::call_posted(int id, std::uint8_t* vector, std::int32_t vec_len, std::int32_t used_len) {
  Mailbox& m = mailbox();
  const std::int64_t port = m.next_port.fetch_add(1);
  {
    std::lock_guard<std::mutex> lock(m.mu);
    // Must precede the dispatch: a reply posted from another thread before the mark would go to
    // replies, and the wait below would run out.
    m.kept_ports.insert(port);
  }
  dispatch_async_raw(id, port, vector, vec_len, used_len);
  std::unique_lock<std::mutex> lock(m.mu);
  if (!m.cv.wait_for(lock, std::chrono::seconds(60), [&] { return m.kept.count(port) > 0; })) {
    throw std::runtime_error("no reply for id " + std::to_string(id));
  }
  PostedReply reply = std::move(m.kept.at(port));
  m.kept.erase(port);
  return reply;
}

// The result is not freed here; the caller has to pass it to free_sync_result.
CoreSyncResult CoreHarness::raw_sync(int id, const Bytes& message) {
  const auto n = static_cast<std::int32_t>(message.size());
  return dispatch_sync_raw(id, copy_into_vector(message, n), n, n);
}

Reply CoreHarness::call_sync(int id, const Bytes& message, std::optional<std::int32_t> vec_len,
                             std::optional<std::int32_t> used_len) {
  const std::int32_t vl = vec_len.value_or(static_cast<std::int32_t>(message.size()));
  const std::int32_t ul = used_len.value_or(static_cast<std::int32_t>(message.size()));
  CoreSyncResult res = dispatch_sync_raw(id, copy_into_vector(message, vl), vl, ul);
  Bytes frame(res.ptr, res.ptr + res.len);
  free_sync_result(res);
  return to_reply(std::move(frame));
}

}  // namespace folvane::test
