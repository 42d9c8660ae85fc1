// The exported boundary of libfolvane_core, driven through dlopen as the
// application drives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "folvane/bridge/function_table.h"
#include "harness/core_harness.h"

namespace folvane::test {
namespace {

using namespace folvane::bridge;
using namespace std::chrono_literals;

TEST(Boundary, ContentHash) { EXPECT_EQ(core().content_hash(), 976612557); }

TEST(Boundary, VectorGrowsShrinksAndFrees) {
  auto& c = core();
  std::uint8_t* v = c.vec_new(8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], 0);
  for (int i = 0; i < 8; ++i) v[i] = static_cast<std::uint8_t>(i + 1);
  v = c.vec_resize(v, 8, 16);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i], i + 1);
  for (int i = 8; i < 16; ++i) EXPECT_EQ(v[i], 0);
  v = c.vec_resize(v, 16, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], i + 1);
  std::uint8_t* placeholder = c.vec_resize(v, 4, 0);
  EXPECT_NE(placeholder, nullptr);
  c.vec_free(placeholder, 0);
  c.free_sync_result(CoreSyncResult{placeholder, 0});
  std::uint8_t* empty = c.vec_new(0);
  EXPECT_EQ(empty, placeholder);
  c.vec_free(empty, 0);
}

// A vector grown to a document's size keeps its octets and reads zero after
// them, whether the core moves it into a new block (mostly new octets) or
// grows it where it is (mostly kept ones), also after it was cut.
TEST(Boundary, LargeVectorsKeepTheirOctetsAndGrowWithZeros) {
  auto& c = core();
  constexpr std::int32_t kMiB = 1 << 20;
  const auto octet = [](std::int32_t i) { return static_cast<std::uint8_t>(i % 251 + 1); };
  std::int32_t length = 8;
  std::uint8_t* v = c.vec_new(length);
  for (std::int32_t i = 0; i < length; ++i) v[i] = octet(i);
  for (const std::int32_t to : {48 * kMiB, 48 * kMiB + 4096, 40 * kMiB, 64 * kMiB}) {
    v = c.vec_resize(v, length, to);
    const std::int32_t kept = std::min(length, to);
    std::int32_t first_wrong = -1;
    for (std::int32_t i = 0; i < to && first_wrong < 0; ++i) {
      if (v[i] != (i < kept ? octet(i) : 0)) first_wrong = i;
    }
    EXPECT_EQ(first_wrong, -1) << "from " << length << " to " << to;
    for (std::int32_t i = 0; i < to; ++i) v[i] = octet(i);
    length = to;
  }
  c.vec_free(v, length);
}

// The VmFlags line of the mapping that holds `p`, from /proc/self/smaps.
std::string mapping_flags(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find('-') < 16) {
      inside = at >= from && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return {};
}

// A vector large enough to hold a whole document is advised onto huge pages
// by the core itself (the application's first writes then fault in 2 MiB at
// a time); a small one is left as the C library made it.
TEST(Boundary, LargeVectorsAreAdvisedOntoHugePages) {
  auto& c = core();
  constexpr std::int32_t kLarge = 64 << 20, kSmall = 1 << 20;
  std::uint8_t* large = c.vec_new(kLarge);
  std::uint8_t* small = c.vec_new(kSmall);
  const std::string large_flags = mapping_flags(large + kLarge / 2);
  const std::string small_flags = mapping_flags(small);
  EXPECT_NE(large_flags.find(" hg"), std::string::npos) << large_flags;
  EXPECT_EQ(small_flags.find(" hg"), std::string::npos) << small_flags;
  EXPECT_EQ(large[0] | large[kLarge - 1], 0);
  c.vec_free(small, kSmall);
  c.vec_free(large, kLarge);
}

TEST(Boundary, ConstantAnswers) {
  for (int id : {6, 14, 31}) {
    const Reply r = core().call_sync(id, {});
    EXPECT_EQ(r.raw, (Bytes{0x00, 0x01})) << id;
  }
}

TEST(Boundary, ConstantAnswerWithArgumentBytesIsAPanic) {
  for (int id : {6, 14, 31}) {
    const Reply r = core().call_sync(id, {0x00});
    EXPECT_EQ(r.action, 3) << id;
    EXPECT_FALSE(r.text().empty());
  }
}

// An asynchronous message that breaks the encoding gets one panic reply,
// posted before the dispatch returns, and no body runs (a body would answer
// a second reply or an error).
struct AsyncMalformed {
  const char* what;
  int id;
  Bytes message;
  std::optional<std::int32_t> vec_len, used_len;
  const char* text;
};

TEST(Boundary, MalformedAsyncMessagesArePanics) {
  const AsyncMalformed cases[] = {
      {"render one byte short", 42, Bytes(15, 0), {}, {}, "bytes needed"},
      {"render with trailing bytes", 42, Bytes(20, 0), {}, {}, "arguments end at 16"},
      {"render with used length below the arguments", 42, Bytes(20, 0), 20, 12, "arguments end at 16"},
      {"merge with a negative count", 29, {0xFF, 0xFF, 0xFF, 0xFF}, {}, {}, "negative count"},
      {"open file with text C3 28", 34, {2, 0, 0, 0, 0xC3, 0x28, 0}, {}, {}, "UTF-8"},
      {"compress level 3", 16, CoreHarness::args(Bytes{}, std::int32_t{3}), {}, {},
       "internal error: entered unreachable code: Invalid variant for PdfCompressLevel: 3"},
      {"compress level -1", 16, CoreHarness::args(Bytes{}, std::int32_t{-1}), {}, {},
       "internal error: entered unreachable code: Invalid variant for PdfCompressLevel: -1"},
      {"no-argument function with one byte", 4, {0x00}, {}, {}, "arguments end at 0"},
  };
  for (const auto& c : cases) {
    const auto port = core().dispatch_async(c.id, c.message, c.vec_len, c.used_len);
    const auto r = core().poll_reply(port);
    ASSERT_TRUE(r.has_value()) << c.what << ": the panic reply is posted before dispatch returns";
    EXPECT_EQ(r->action, 3) << c.what;
    EXPECT_NE(r->text().find(c.text), std::string::npos) << c.what << ": " << r->text();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(core().replies_for(port), 1) << c.what << ": no body ran";
  }
}

TEST(Boundary, MalformedSyncMessagesArePanics) {
  struct Case {
    const char* what;
    int id;
    Bytes message;
    const char* text;
  } cases[] = {
      {"raise lock to index 3", 38, CoreHarness::args(u32{1}, std::int32_t{3}),
       "internal error: entered unreachable code: Invalid variant for PdfLock: 3"},
      {"lock level short", 28, {1, 0}, "bytes needed"},
      {"close with trailing byte", 15, {1, 0, 0, 0, 9}, "arguments end at 4"},
  };
  for (const auto& c : cases) {
    const Reply r = core().call_sync(c.id, c.message);
    EXPECT_EQ(r.action, 3) << c.what;
    EXPECT_NE(r.text().find(c.text), std::string::npos) << c.what << ": " << r.text();
  }
  // The refused raise changed nothing.
  EXPECT_EQ(core().call_sync(28, CoreHarness::args(u32{1})).raw, (Bytes{0, 0, 0, 0, 0}));
}

TEST(Boundary, SyncResultIsTrimmedToItsLength) {
  CoreSyncResult r = core().raw_sync(6, {});
  ASSERT_EQ(r.len, 2);
  EXPECT_EQ(r.ptr[0], 0);
  EXPECT_EQ(r.ptr[1], 1);
  core().free_sync_result(r);
}

TEST(Boundary, ErrorTextsPassUnchanged) {
  // A stand-in or real body that fails answers action 1 and a text; a
  // function that cannot fail never does.
  const Reply r = core().call_async(1, CoreHarness::args(Str("x")));
  ASSERT_TRUE(r.action == 0 || r.action == 1) << int(r.action);
  const Reply never = core().call_async(22, {});
  EXPECT_EQ(never.raw, (Bytes{0x00}));
}

TEST(Boundary, RefusedPostKeepsTheWorkerServing) {
  auto& c = core();
  const auto workers = std::thread::hardware_concurrency();
  c.set_accepting(false);
  std::vector<std::int64_t> refused;
  for (unsigned i = 0; i < workers * 2; ++i) refused.push_back(c.dispatch_async(22, {}));
  std::this_thread::sleep_for(200ms);
  for (auto port : refused) EXPECT_EQ(c.replies_for(port), 0);
  c.set_accepting(true);
  // Every worker is still there: as many calls as workers, all answered.
  for (unsigned i = 0; i < workers * 2; ++i) EXPECT_EQ(c.call_async(22, {}).raw, (Bytes{0x00}));
}

TEST(Boundary, InitPostApiChecksTheMajorVersion) {
  FolvaneRuntimeApi wrong{1, 0, nullptr, 0};
  EXPECT_EQ(core().init_post_api(&wrong), -1);
  FolvaneRuntimeApi right{2, 0, nullptr, 0};
  EXPECT_EQ(core().init_post_api(&right), 0);
  EXPECT_EQ(core().init_post_api(nullptr), -1);
}

TEST(Boundary, RepliesAreDroppedAfterTheLastShutdownCallback) {
  auto& c = core();
  FolvaneShutdownFn a = c.create_shutdown_callback();
  FolvaneShutdownFn b = c.create_shutdown_callback();
  a(nullptr);
  EXPECT_EQ(c.call_async(22, {}).raw, (Bytes{0x00})) << "one callback still live";
  b(nullptr);
  testing::internal::CaptureStdout();
  const auto port = c.dispatch_async(22, {});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(c.replies_for(port), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "dropped silently, without a warning";
}

TEST(Boundary, ManyConcurrentCallsEachGetOneReply) {
  auto& c = core();
  std::vector<std::int64_t> ports;
  for (int i = 0; i < 500; ++i) ports.push_back(c.dispatch_async(i % 2 ? 22 : 4, {}));
  for (auto port : ports) ASSERT_TRUE(c.wait_reply(port).has_value());
  std::this_thread::sleep_for(20ms);
  for (auto port : ports) EXPECT_EQ(c.replies_for(port), 1);
}

using BoundaryDeathTest = testing::Test;

TEST(BoundaryDeathTest, UnknownOrWrongModeIdsStopTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    bool async;
    int id;
  } cases[] = {{"async 0", true, 0}, {"async 63", true, 63}, {"async 6", true, 6}, {"sync 42", false, 42},
               {"sync 0", false, 0}};
  for (const auto& c : cases) {
    EXPECT_DEATH(
        {
          if (c.async) core().dispatch_async(c.id, {});
          else core().call_sync(c.id, {});
        },
        "interne fout")
        << c.what;
  }
}

}  // namespace
}  // namespace folvane::test
