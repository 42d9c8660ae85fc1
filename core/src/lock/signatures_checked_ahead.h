// Signature values checked on a thread of their own as a reading of the
// form meets them: the check of a value (hashing what its byte range
// covers) runs beside the rest of the open instead of after it. A value
// that many fields share is met at the first of them, so its check is
// under way long before the last field has been read.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "folvane/bridge/records.h"
#include "lock/signature_list.h"

namespace folvane::lock {

class SignaturesCheckedAhead {
 public:
  // Checks against `file`, which must stay where it is while this lives.
  explicit SignaturesCheckedAhead(std::span<const std::uint8_t> file);
  SignaturesCheckedAhead(const SignaturesCheckedAhead&) = delete;
  SignaturesCheckedAhead& operator=(const SignaturesCheckedAhead&) = delete;
  // Waits for the check under way; the values still waiting are dropped.
  ~SignaturesCheckedAhead();

  // Queues `value` for checking unless an equal one was added before; the
  // thread starts with the first one (when no thread can be started, the
  // value is left to records()). Called from one thread.
  void add(const RawSignature& value);

  // One record per value, as signature_list(values, file) makes them: a
  // value checked ahead takes its record, any other is checked here. Waits
  // for the values queued so far; call once, when no more are added.
  bridge::List<bridge::PdfSignatureInfo> records(const std::vector<RawSignature>& values);

 private:
  void check_queued();

  std::span<const std::uint8_t> file_;
  std::unordered_multimap<std::size_t, RawSignature> added_;  // by contents_hash
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<RawSignature> queue_;
  bool closed_ = false;
  std::vector<std::pair<RawSignature, bridge::PdfSignatureInfo>> checked_;
  std::thread thread_;
};

}  // namespace folvane::lock
