/*
 * Checks signature values on one worker thread while more are still being added, then returns the
 * records in the order asked for. add() queues a value, the thread puts its result in checked_,
 * and records() closes the queue, joins the thread and checks on the calling thread what is still
 * missing. mutex_ guards queue_, closed_ and, while the thread runs, checked_; added_ and thread_
 * are used without it, so calls to add(), records() and the destructor must not overlap. After
 * records() a further add() queues nothing.
 */
#include "lock/signatures_checked_ahead.h"

#include <algorithm>
#include <system_error>
#include <unordered_map>

#include "lock/distinct_signatures.h"

namespace folvane::lock {
// Only the span is kept, so the file's bytes must outlive this object.
SignaturesCheckedAhead::SignaturesCheckedAhead(std::span<const std::uint8_t> file) : file_(file) {}

SignaturesCheckedAhead::~SignaturesCheckedAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    // Dropping the queue lets the thread stop after the value in hand instead of checking the
    // rest.
    queue_.clear();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void SignaturesCheckedAhead::add(const RawSignature& value) {
  // Fields may repeat one value without naming one object: it is checked once.
  const std::size_t key = contents_hash(value);
  const auto [from, to] = added_.equal_range(key);
  if (std::any_of(from, to, [&](const auto& entry) { return entry.second == value; })) return;
  added_.emplace(key, value);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    queue_.push_back(value);
  }
  wake_.notify_all();
  if (thread_.joinable()) return;
  try {
    thread_ = std::thread([this] { check_queued(); });
  } catch (const std::system_error&) {
    // Left in the queue: records() checks what was not checked ahead.
  }
}

void SignaturesCheckedAhead::check_queued() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return closed_ || !queue_.empty(); });
    if (queue_.empty()) return;
    RawSignature value = std::move(queue_.front());
    queue_.pop_front();
    // The check runs unlocked so that add() need not wait for it.
    lock.unlock();
    // Out of memory leaves the value unchecked here: records() checks it.
    std::optional<bridge::PdfSignatureInfo> record;
    try {
      bridge::List<bridge::PdfSignatureInfo> list = signature_list({value}, file_);
      record = std::move(list.front());
    } catch (const std::exception&) {
    }
    lock.lock();
    if (record) checked_.emplace_back(std::move(value), std::move(*record));
  }
}

bridge::List<bridge::PdfSignatureInfo> SignaturesCheckedAhead::records(const std::vector<RawSignature>& values) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  wake_.notify_all();
  // The thread checks what is queued before it ends.
  if (thread_.joinable()) thread_.join();
  std::unordered_multimap<std::size_t, std::size_t> ahead;  // by contents_hash
  for (std::size_t k = 0; k < checked_.size(); ++k) ahead.emplace(contents_hash(checked_[k].first), k);
  std::vector<RawSignature> unchecked;
  std::vector<std::size_t> unchecked_at;
  bridge::List<bridge::PdfSignatureInfo> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto [from, to] = ahead.equal_range(contents_hash(values[i]));
    const auto same =
        std::find_if(from, to, [&](const auto& entry) { return checked_[entry.second].first == values[i]; });
    if (same != to) {
      out[i] = checked_[same->second].second;
    } else {
      unchecked.push_back(values[i]);
      unchecked_at.push_back(i);
    }
  }
  if (!unchecked.empty()) {
    bridge::List<bridge::PdfSignatureInfo> here = signature_list(unchecked, file_);
    // With values A, B, A and only A checked ahead, `unchecked` is {B} and `unchecked_at` is {1},
    // so here[0] fills out[1].
    for (std::size_t k = 0; k < here.size(); ++k) out[unchecked_at[k]] = std::move(here[k]);
  }
  return out;
}

}  // namespace folvane::lock
