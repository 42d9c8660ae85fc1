// Round trips through the core's boundary: a trivial synchronous and a
// trivial asynchronous call, and 50 MB of bytes as argument and as result.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "folvane/bridge/abi.h"
#include "harness/core_harness.h"

using namespace folvane;
using namespace folvane::test;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main() {
  auto& c = core();
  const int sync_n = 200000;
  auto t = Clock::now();
  for (int i = 0; i < sync_n; ++i) {
    CoreSyncResult r = c.raw_sync(6, {});
    c.free_sync_result(r);
  }
  std::printf("sync round trips (id 6):       %10.0f /s\n", sync_n / seconds_since(t));

  // Opening empty bytes without a started engine answers at once.
  const bridge::Bytes empty_open = CoreHarness::args(bridge::Bytes{}, bridge::Opt<bridge::Str>{});
  const int async_n = 20000;
  t = Clock::now();
  for (int i = 0; i < async_n; ++i) c.call_async(33, empty_open);
  std::printf("async round trips (id 33):     %10.0f /s\n", async_n / seconds_since(t));

  // 50 MB argument: written straight into the core's vector, decoded once.
  const std::size_t big = 50u << 20;
  const int rounds = 10;
  double arg_seconds = 0;
  for (int i = 0; i < rounds; ++i) {
    auto* v = c.vec_new(static_cast<std::int32_t>(big + 5));
    const auto n = static_cast<std::int32_t>(big);
    std::memcpy(v, &n, 4);
    std::memset(v + 4, 0x25, big);
    v[big + 4] = 0;  // absent password
    t = Clock::now();
    const std::int64_t port = static_cast<std::int64_t>(1) << 40 | i;
    c.dispatch_async_raw(33, port, v, static_cast<std::int32_t>(big + 5), static_cast<std::int32_t>(big + 5));
    c.wait_reply(port);
    arg_seconds += seconds_since(t);
  }
  std::printf("50 MB bytes argument:          %10.0f MB/s\n", rounds * 50.0 / arg_seconds);

  // 50 MB result: encoded once into the reply frame, posted without a copy.
  double res_seconds = 0;
  for (int i = 0; i < rounds; ++i) {
    bridge::Bytes payload(big, 0x25);
    t = Clock::now();
    bridge::WireWriter w;
    w.scalar<std::uint8_t>(0);
    bridge::Wire<bridge::Bytes>::write(w, payload);
    std::uint8_t* frame = w.release_trimmed();
    res_seconds += seconds_since(t);
    std::free(frame);
  }
  std::printf("50 MB bytes result (encode):   %10.0f MB/s\n", rounds * 50.0 / res_seconds);
  return 0;
}
