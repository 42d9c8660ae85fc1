// Calls of the page text functions through the bridge, on documents the
// tests make.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

namespace folvane::test {

using bridge::Bytes;
using bridge::List;
using bridge::u32;

inline constexpr int kFindText = 21, kInit = 25, kOpenBytes = 33, kPageWords = 36, kRaiseLock = 38,
                     kSearchPage = 50, kSelectAllText = 51, kSelectText = 52, kBlockPlacement = 59, kTextBlocks = 60,
                     kTextItems = 61;

template <class... A>
Reply call(int id, const A&... args) {
  return core().call_async(id, CoreHarness::args(args...));
}

// The value of a successful reply; a failure is reported with its text.
template <class T>
T answer(const Reply& r) {
  EXPECT_EQ(r.action, 0) << r.text();
  return r.action == 0 ? r.value<T>() : T{};
}

// The error text of a reply that must fail.
inline std::string error_of(const Reply& r) {
  EXPECT_EQ(r.action, 1) << "expected an error";
  return r.action == 1 ? r.text() : std::string();
}

// Starts the engine, once per process.
inline void start_engine() {
  static const bool started = [] {
    const Reply r = call(kInit, bridge::Opt<bridge::Str>{});
    EXPECT_EQ(r.action, 0) << r.text();
    return true;
  }();
  (void)started;
}

// Opens the bytes on the started engine.
inline u32 open_pdf(const Bytes& pdf) {
  start_engine();
  return answer<bridge::PdfDocumentInfo>(call(kOpenBytes, pdf, bridge::Opt<bridge::Str>{})).handle;
}

}  // namespace folvane::test
