// The reply frame of a body's outcome, and the one-shot answer of an
// asynchronous call that can be given from any thread: a body that hands its
// work to the engine (see EngineBody) gives it the answer to post.
#pragma once

#include <cstdint>
#include <exception>

#include "bridge/posting.h"
#include "folvane/bridge/types.h"
#include "folvane/bridge/wire_codec.h"

namespace folvane::bridge {

// Writes the success frame of `value`, or the error frame; an internal
// failure while writing becomes the panic frame.
template <class R>
void write_outcome(WireWriter& w, const Outcome<R>& out) noexcept {
  try {
    if (out.ok()) {
      start_success(w);
      Wire<R>::write(w, out.value());
    } else {
      write_error_reply(w, out.error());
    }
  } catch (const std::exception& e) {
    w = WireWriter();
    try {
      write_panic_reply(w, e.what());
    } catch (...) {
    }
  } catch (...) {
    w = WireWriter();
    try {
      write_panic_reply(w, kNoFailureText);
    } catch (...) {
    }
  }
}

template <class R>
class PortAnswer {
 public:
  explicit PortAnswer(std::int64_t port) : port_(port) {}

  // Writes and posts the reply; never throws.
  void operator()(const Outcome<R>& out) const noexcept {
    WireWriter w;
    write_outcome(w, out);
    if (w.size() > 0) post_reply(port_, std::move(w));
  }

 private:
  std::int64_t port_;
};

}  // namespace folvane::bridge
