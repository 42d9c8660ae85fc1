/*
 * Keeps signing sessions between preparation and finish in one static map. Ids come from an atomic
 * counter, outside the mutex. Storing moves a session in and taking moves it out, so of two
 * callers taking the same id only one gets it.
 */
#include "sign/sign_session.h"

#include <atomic>
#include <map>
#include <mutex>

namespace folvane::sign {
namespace {

struct SessionStore {
  std::mutex mutex;
  std::map<std::uint32_t, SignSession> sessions;
};

SessionStore& sign_sessions() {
  static SessionStore store;
  return store;
}

std::atomic<std::uint32_t> next_session_id{1};

}  // namespace

std::uint32_t take_session_id() { return next_session_id.fetch_add(1); }

void store_sign_session(std::uint32_t id, SignSession session) {
  SessionStore& store = sign_sessions();
  std::optional<SignSession> replaced;
  {
    std::lock_guard lock(store.mutex);
    // `emplace` leaves an existing key untouched, so the old entry has to be extracted first.
    auto node = store.sessions.extract(id);
    if (!node.empty()) replaced = std::move(node.mapped());
    store.sessions.emplace(id, std::move(session));
  }
  // `replaced` is freed here, outside the lock.
}

std::optional<SignSession> take_sign_session(std::uint32_t id) {
  SessionStore& store = sign_sessions();
  std::lock_guard lock(store.mutex);
  auto node = store.sessions.extract(id);
  if (node.empty()) return std::nullopt;
  return std::move(node.mapped());
}

}  // namespace folvane::sign
