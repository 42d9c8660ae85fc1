// The lock inspection's answer from the probe.
#include <gtest/gtest.h>

#include "lock/lock_info.h"

namespace folvane::lock {
namespace {

// The first row meets every condition for sealed, and each row after it breaks at least one.
// Permissions FAD4 and FBD4 differ only in bit 0x100, which is clear for sealed and set for
// sign-only, so row two turns on that bit alone and row three on the signature count.
TEST(LockInfoFrom, SealedNeedsAllFour) {
  using bridge::PdfLock;
  const struct {
    const char* what;
    int revision;
    unsigned long permissions;
    int signatures;
    bool sealed;
  } cases[] = {
      {"sealed, signed", 6, 0xFFFFFAD4ul, 1, true},
      {"sign-only, signed", 6, 0xFFFFFBD4ul, 1, false},
      {"sealed, unsigned", 6, 0xFFFFFAD4ul, 0, false},
      {"unencrypted, signed", -1, 0xFFFFFFFFul, 2, false},
  };
  for (const auto& c : cases) {
    const bridge::PdfLockInfo info = lock_info_from(probe_from(c.revision, c.permissions, c.signatures));
    EXPECT_TRUE(info.opened) << c.what;
    // Revision -1 stands for no encryption.
    EXPECT_EQ(info.encrypted, c.revision >= 0) << c.what;
    EXPECT_EQ(info.signatureCount, static_cast<bridge::u32>(c.signatures)) << c.what;
    EXPECT_EQ(info.sealed, c.sealed) << c.what;
  }
  // A probe left at its defaults must not read as an opened file.
  const bridge::PdfLockInfo unopened = lock_info_from(LockProbe{});
  EXPECT_FALSE(unopened.opened || unopened.encrypted || unopened.sealed);
  EXPECT_EQ(unopened.signatureCount, 0u);
}

}  // namespace
}  // namespace folvane::lock
