// Calls through the bridge for the saving tests, and what they check.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixtures/tool_run.h"
#include "folvane/bridge/records.h"
#include "harness/core_harness.h"

namespace folvane::test {

using bridge::Bytes;
using bridge::Opt;
using bridge::PdfLock;
using bridge::PdfMetadata;
using bridge::PdfMetadataEdit;
using bridge::Str;
using bridge::u32;

// Bridge ids used here.
inline constexpr int kAdopt = 13, kClose = 15, kGetMetadata = 24, kInit = 25, kInspectLock = 26, kLockLevel = 28,
                     kOpenBytes = 33, kOpenFile = 34, kRaiseLock = 38, kRemoveSignatures = 40, kRender = 42,
                     kRestoreSignatures = 45, kSave = 46, kSaveBytes = 47, kSaveBytesLocked = 48, kSaveLocked = 49,
                     kSetMetadata = 54, kSignatureState = 58, kWriteFile = 62;

// ASSERT_EQ returns from this helper only. A test that calls it goes on after a failure, and its
// later calls then fail as well.
inline void start_engine() {
  const Reply r = core().call_async(kInit, CoreHarness::args(Opt<Str>{}));
  ASSERT_EQ(r.action, 0) << r.text();
}

// Opens bytes and answers the handle; fails the test on an error.
inline u32 open_doc(const Bytes& bytes) {
  const Reply r = core().call_async(kOpenBytes, CoreHarness::args(bytes, Opt<Str>{}));
  EXPECT_EQ(r.action, 0) << r.text();
  // Handle 0 stands for a failed open, so that the payload of an error reply is never decoded as
  // document information.
  return r.action == 0 ? r.value<bridge::PdfDocumentInfo>().handle : 0;
}

// The reply is dropped, so a failed close does not show up here.
inline void close_doc(u32 doc) { core().call_sync(kClose, CoreHarness::args(doc)); }

// Unlike ok(), this decodes the value without looking at the action first; use it where the call
// is expected to succeed.
inline PdfLock lock_level(u32 doc) { return core().call_sync(kLockLevel, CoreHarness::args(doc)).value<PdfLock>(); }

inline bridge::PdfSignatureState signature_state(u32 doc) {
  return core().call_sync(kSignatureState, CoreHarness::args(doc)).value<bridge::PdfSignatureState>();
}

// The value of a successful reply; fails the test on an error.
template <class T>
T ok(const Reply& r) {
  // EXPECT is used because ASSERT cannot stand in a function that returns a value. After an error
  // the caller gets a default T and runs on, so T needs a default constructor.
  EXPECT_EQ(r.action, 0) << r.text();
  return r.action == 0 ? r.value<T>() : T{};
}

inline Bytes saved_bytes(u32 doc) { return ok<Bytes>(core().call_async(kSaveBytes, CoreHarness::args(doc))); }

inline PdfMetadata get_metadata(u32 doc) {
  return ok<PdfMetadata>(core().call_async(kGetMetadata, CoreHarness::args(doc)));
}

// Hands back the raw reply, so one helper serves both the refusals, which check its text, and the
// successes, which pass it to ok<PdfMetadata>().
inline Reply set_metadata(u32 doc, const PdfMetadataEdit& edit) {
  return core().call_async(kSetMetadata, CoreHarness::args(doc, edit));
}

inline Reply save_locked(u32 doc, const std::string& path, PdfLock level) {
  return core().call_async(kSaveLocked, CoreHarness::args(doc, Str(path), level));
}

}  // namespace folvane::test
