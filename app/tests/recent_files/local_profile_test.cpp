// The local display name and its stored form.
#include <gtest/gtest.h>

#include "core/settings/settings_store.h"
#include "core/shell/local_profile.h"
#include "support/settings_sandbox.h"

namespace folvane::app {
namespace {

// Checks that a display name is trimmed both when it is set and when it is loaded, and that the
// name in use does not depend on the store accepting it. The name is static state that outlives a
// sandbox, so a test sets or loads its own before reading one.
TEST(LocalProfile, NamesAreTrimmedAndBlankNamesRemoveTheKey) {
  test::SettingsSandbox sandbox;
  LocalProfile::setName(QStringLiteral("  An de Vries "));
  EXPECT_EQ(LocalProfile::name(), QStringLiteral("An de Vries"));
  EXPECT_EQ(SettingsStore::read(LocalProfile::kKey), QStringLiteral("An de Vries"));
  LocalProfile::setName(QStringLiteral("   "));
  EXPECT_EQ(LocalProfile::name(), std::nullopt);
  EXPECT_EQ(SettingsStore::read(LocalProfile::kKey), std::nullopt);
}

// The value goes into the store directly, spaces included, so the trimming seen here is load()'s
// own and not setName()'s.
TEST(LocalProfile, LoadReadsTheStoredName) {
  test::SettingsSandbox sandbox;
  SettingsStore::write(LocalProfile::kKey, QStringLiteral(" Bo "));
  LocalProfile::load();
  EXPECT_EQ(LocalProfile::name(), QStringLiteral("Bo"));
}

// Nothing can create a folder under /proc, not even root, so the write fails and name() can only
// answer from memory.
TEST(LocalProfile, AFailingStoreStillSetsTheNameForThisRun) {
  test::SettingsSandbox sandbox;
  SettingsStore::setFolderForTesting(QStringLiteral("/proc/folvane-unwritable"));
  LocalProfile::setName(QStringLiteral("Cas"));
  EXPECT_EQ(LocalProfile::name(), QStringLiteral("Cas"));
}

TEST(LocalProfile, SuggestionComesFromUserThenLognameThenThePasswordDatabase) {
  const QByteArray user = qgetenv("USER"), logname = qgetenv("LOGNAME");
  qputenv("USER", " dirk ");
  EXPECT_EQ(LocalProfile::suggestion(), "dirk");
  qunsetenv("USER");
  qputenv("LOGNAME", "els");
  EXPECT_EQ(LocalProfile::suggestion(), "els");
  qunsetenv("LOGNAME");
  EXPECT_FALSE(LocalProfile::suggestion().isEmpty());  // the account this test runs as
  qputenv("USER", user);
  qputenv("LOGNAME", logname);
}

}  // namespace
}  // namespace folvane::app
