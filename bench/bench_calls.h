// Bridge calls for the benchmarks: a call that fails ends the run with its
// error text.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

namespace folvane::bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

inline test::Reply call_ok(int id, const bridge::Bytes& args) {
  test::Reply r = test::core().call_async(id, args);
  if (r.action != 0) {
    std::fprintf(stderr, "id %d failed: %s\n", id, r.text().c_str());
    std::exit(1);
  }
  return r;
}

// Opens the bytes (id 33) on the started engine.
inline bridge::u32 open(const bridge::Bytes& pdf) {
  return call_ok(33, test::CoreHarness::args(pdf, bridge::Opt<bridge::Str>{})).value<bridge::PdfDocumentInfo>().handle;
}

}  // namespace folvane::bench
