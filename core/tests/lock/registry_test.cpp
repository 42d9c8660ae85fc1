// The lock level and signature registries through bridge ids 28 (level), 38
// (raise) and 58 (signature state), and lock_guard as the editing bodies use
// it.
#include <gtest/gtest.h>

#include <cstring>

#include "folvane/bridge/abi.h"
#include "folvane/bridge/function_table.h"
#include "harness/core_harness.h"
#include "lock/lock_registry.h"

namespace folvane::lock {
namespace {

using test::CoreHarness;
using test::Reply;

constexpr int kLockLevel = 28;
constexpr int kRaiseLock = 38;
constexpr int kSignatureState = 58;

// A synchronous call through this process's own dispatcher, which shares the
// registries with the internals the test fills.
template <class... A>
Reply call_here(int id, const A&... args) {
  // The arguments are packed into one message. Its buffer goes to the dispatcher with the same
  // length given twice and is not freed here; only the result is given back.
  const bridge::Bytes message = CoreHarness::args(args...);
  const auto len = static_cast<std::int32_t>(message.size());
  std::uint8_t* vec = core_vec_new(len);
  // An empty message has nothing to copy, and the data pointer of an empty vector may be null,
  // which memcpy does not accept even for zero octets.
  if (len) std::memcpy(vec, message.data(), message.size());
  const CoreSyncResult res = core_dispatch_sync(id, vec, len, len);
  Reply r;
  // The reply is copied before the result is freed, since the Reply outlives the dispatcher's
  // buffer.
  r.raw.assign(res.ptr, res.ptr + res.len);
  core_free_sync_result(res);
  // The first octet tells the outcome: 0 for success, 3 for a panic. With at(), an empty reply
  // throws instead of being read out of bounds.
  r.action = r.raw.at(0);
  return r;
}

// These two helpers read the registries of this process. Tests that call register_signatures,
// register_opened or forget_document directly must read back through them and not through
// test::core().
PdfLock level_here(u32 doc) { return call_here(kLockLevel, doc).value<PdfLock>(); }
PdfSignatureState state_here(u32 doc) { return call_here(kSignatureState, doc).value<PdfSignatureState>(); }

PdfSignatureInfo info(const char* signer) { return PdfSignatureInfo{std::string(signer), std::nullopt, std::nullopt}; }

// Through the shipped library: a raise keeps the higher level.
TEST(LockRegistry, RaiseNeverLowersThroughTheLibrary) {
  const struct {
    u32 doc;
    // Applied from left to right. The expected level is the highest in the list, not the last:
    // sealed followed by signOnly stays sealed. An empty list shows that a document without an
    // entry reads as none.
    std::vector<PdfLock> raises;
    PdfLock level;
  } cases[] = {
      {1, {}, PdfLock::none},
      {2, {PdfLock::none}, PdfLock::none},
      {3, {PdfLock::signOnly}, PdfLock::signOnly},
      {4, {PdfLock::sealed, PdfLock::signOnly}, PdfLock::sealed},
      {5, {PdfLock::sealed, PdfLock::none}, PdfLock::sealed},
      {6, {PdfLock::signOnly, PdfLock::none, PdfLock::sealed}, PdfLock::sealed},
      {7, {PdfLock::signOnly, PdfLock::none}, PdfLock::signOnly},
  };
  auto& core = test::core();
  for (const auto& c : cases) {
    for (PdfLock l : c.raises) {
      const Reply r = core.call_sync(kRaiseLock, CoreHarness::args(c.doc, l));
      // The whole reply is the single action octet, with no value behind it.
      EXPECT_EQ(r.raw, (bridge::Bytes{0x00})) << "a raise answers an empty success";
    }
    EXPECT_EQ(core.call_sync(kLockLevel, CoreHarness::args(c.doc)).value<PdfLock>(), c.level) << c.doc;
  }
  // No test here registers document 999. Asking for its state succeeds and gives the empty state,
  // so a caller needs no separate check for a missing entry.
  const auto unknown = core.call_sync(kSignatureState, CoreHarness::args(u32{999})).value<PdfSignatureState>();
  EXPECT_TRUE(unknown.signatures.empty());
  EXPECT_FALSE(unknown.removable);
  EXPECT_FALSE(unknown.removed);
}

TEST(LockRegistry, LevelOutsideTheEnumerationIsRefused) {
  // A plain integer takes the place of the PdfLock in the message, because the enumeration has no
  // such value. The 3 expected below is the action code of a panic reply and has nothing to do
  // with the 3 sent here.
  const Reply r = test::core().call_sync(kRaiseLock, CoreHarness::args(u32{1}, std::int32_t{3}));
  EXPECT_EQ(r.action, 3) << "a panic reply, not a stored level";
  // Document 1 is also the row without raises in the table above, so this holds whichever of the
  // two tests runs first. Giving that row a raise would break it.
  EXPECT_EQ(test::core().call_sync(kLockLevel, CoreHarness::args(u32{1})).value<PdfLock>(), PdfLock::none);
}

TEST(LockRegistry, SignatureStateIsACopyOfTheEntry) {
  // The two flags are removable and removed, in that order. The entry in the middle has no signer
  // and must keep its place in the list, not be dropped.
  register_signatures(10, {info("Jan"), PdfSignatureInfo{}, info("Piet")}, true, false);
  PdfSignatureState s = state_here(10);
  ASSERT_EQ(s.signatures.size(), 3u);
  EXPECT_EQ(s.signatures[0].signer, std::optional<std::string>("Jan"));
  EXPECT_EQ(s.signatures[1].signer, std::nullopt);
  EXPECT_EQ(s.signatures[2].signer, std::optional<std::string>("Piet"));
  EXPECT_TRUE(s.removable);
  EXPECT_FALSE(s.removed);

  // Replaced as a whole: nothing of the old entry survives.
  register_signatures(10, {info("Klaas")}, false, true);
  s = state_here(10);
  ASSERT_EQ(s.signatures.size(), 1u);
  EXPECT_EQ(s.signatures[0].signer, std::optional<std::string>("Klaas"));
  EXPECT_FALSE(s.removable);
  EXPECT_TRUE(s.removed);
}

TEST(LockRegistry, EmptySignatureListRemovesTheEntry) {
  register_signatures(11, {info("Jan")}, true, true);
  // The flags are true on purpose: with an empty list they are not stored, and the state reads as
  // false for both.
  register_signatures(11, {}, true, true);
  const PdfSignatureState s = state_here(11);
  EXPECT_TRUE(s.signatures.empty());
  EXPECT_FALSE(s.removable) << "no entry reads as not removable";
  EXPECT_FALSE(s.removed) << "no entry reads as not removed";
  EXPECT_FALSE(mark_signatures_removed(11, true)) << "there is no entry left to mark";
}

TEST(LockRegistry, ForgettingEmptiesBothRegistries) {
  // The raise fills the level registry and register_signatures the signature registry. Both are
  // needed, so that forgetting has something to clear in each.
  call_here(kRaiseLock, u32{12}, PdfLock::sealed);
  register_signatures(12, {info("Jan")}, true, false);
  call_here(kRaiseLock, u32{13}, PdfLock::signOnly);
  register_signatures(13, {info("Piet")}, true, false);

  forget_document(12);
  EXPECT_EQ(level_here(12), PdfLock::none);
  EXPECT_TRUE(state_here(12).signatures.empty());
  EXPECT_EQ(level_here(13), PdfLock::signOnly) << "another document keeps its entries";
  EXPECT_EQ(state_here(13).signatures.size(), 1u);

  forget_document(12);  // a handle without entries is ignored
  forget_document(4711);
  EXPECT_EQ(level_here(13), PdfLock::signOnly);
}

TEST(LockRegistry, RegistrationAtOpenAndMerge) {
  // A level left over from an earlier registration does not survive: the
  // entry starts afresh.
  call_here(kRaiseLock, u32{20}, PdfLock::sealed);
  // This probe gives level none. Registration at open replaces the stored level, where a raise
  // would have kept sealed.
  register_opened(20, probe_from(-1, 0xFFFFFFFFul, 0), {});
  EXPECT_EQ(level_here(20), PdfLock::none);
  EXPECT_TRUE(state_here(20).signatures.empty());

  register_opened(21, probe_from(-1, 0xFFFFFFFFul, 1), {info("Jan")});
  EXPECT_EQ(level_here(21), PdfLock::sealed);
  EXPECT_TRUE(state_here(21).removable) << "an unencrypted file's signatures may come off";
  EXPECT_FALSE(state_here(21).removed);

  // Word 256 alone would give signOnly, as document 23 below shows; the one signature lifts it to
  // sealed.
  register_opened(22, probe_from(6, 256, 1), {info("Jan")});
  EXPECT_EQ(level_here(22), PdfLock::sealed);
  EXPECT_FALSE(state_here(22).removable) << "an encrypted file's signatures stay";

  register_opened(23, probe_from(6, 256, 0), {});
  EXPECT_EQ(level_here(23), PdfLock::signOnly);

  call_here(kRaiseLock, u32{24}, PdfLock::sealed);
  // Unlike registration at open, a merge does not let the listed signatures seal the document.
  // They stay in the list but are marked removed, and the sealed level raised just before gives
  // way to none.
  register_merged(24, {info("Jan")});
  EXPECT_EQ(level_here(24), PdfLock::none);
  EXPECT_TRUE(state_here(24).removable);
  EXPECT_TRUE(state_here(24).removed);
}

TEST(LockGuard, Texts) {
  const char* sealed = "PDF-fout: dit document is ondertekend en vergrendeld: het kan niet meer worden gewijzigd";
  const char* sign_only = "PDF-fout: dit document is vergrendeld: je kunt alleen nog een handtekening zetten";
  // lock_guard is called directly and looks at this process's registry, so the levels are raised
  // with call_here. Document 30 is left without an entry.
  call_here(kRaiseLock, u32{31}, PdfLock::signOnly);
  call_here(kRaiseLock, u32{32}, PdfLock::sealed);
  // A strict guard refuses from signOnly upwards, a lenient one only at sealed. The text follows
  // the document's level and not the strictness, so both guards give the same message for document
  // 32.
  const struct {
    u32 doc;
    bool strict;
    const char* refusal;  // null: passes
  } cases[] = {
      {30, true, nullptr},      {30, false, nullptr},  // no entry: none
      {31, true, sign_only},    {31, false, nullptr},
      {32, true, sealed},       {32, false, sealed},
  };
  for (const auto& c : cases) {
    const auto e = lock_guard(c.doc, c.strict);
    if (!c.refusal) {
      EXPECT_FALSE(e.has_value()) << c.doc << (c.strict ? " strict" : "");
      continue;
    }
    ASSERT_TRUE(e.has_value()) << c.doc << (c.strict ? " strict" : "");
    EXPECT_EQ(e->kind(), engine::EngineError::Kind::Pdf);
    EXPECT_EQ(e->message(), c.refusal);
  }
  EXPECT_EQ(level_here(31), PdfLock::signOnly) << "a refusal changes nothing";
}

}  // namespace
}  // namespace folvane::lock
