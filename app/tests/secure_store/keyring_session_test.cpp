// The secure store against a real Secret Service: the test starts a private
// session bus (dbus-run-session) with a temporary HOME and XDG_RUNTIME_DIR,
// unlocks a throwaway gnome-keyring in it, and runs the checks below in a
// child of this program on that bus. The child's tests exist only there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/secure_store/secure_store.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

constexpr const char* kChildVariable = "FOLVANE_KEYRING_CHILD_FOLDER";

// In the child: the store with the Secret Service of the private bus.
void keyringChild() {
  const QString folder = qEnvironmentVariable(kChildVariable);
  auto keyring = KeyringAccess::secretService();
  // The daemon registers itself on the bus shortly after it starts.
  KeyringAccess::Lookup first;
  for (int i = 0; i < 100; ++i) {
    first = keyring->lookup(folder);
    if (first.status != KeyringAccess::Status::unavailable) break;
    QThread::msleep(100);
  }
  ASSERT_EQ(first.status, KeyringAccess::Status::absent) << first.error.toStdString();
  {
    SecureStore store([folder] { return folder; }, keyring);
    store.write(QStringLiteral("kestrow.auth.v1"), QStringLiteral("{\"refreshToken\":\"r-123\"}"));
  }
  QFile file(QDir(folder).filePath(SecureStore::fileName()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.read(5), QByteArray("FVS1\x01"));
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath(SecureStore::keyFileName())));
  const auto stored = keyring->lookup(folder);
  ASSERT_EQ(stored.status, KeyringAccess::Status::found);
  EXPECT_EQ(stored.key.size(), 32);
  SecureStore again([folder] { return folder; }, KeyringAccess::secretService());
  EXPECT_EQ(again.read(QStringLiteral("kestrow.auth.v1")), QStringLiteral("{\"refreshToken\":\"r-123\"}"));
  // Another folder has a key of its own.
  EXPECT_EQ(keyring->lookup(folder + QStringLiteral("/other")).status, KeyringAccess::Status::absent);
}

[[maybe_unused]] const bool kChildRegistered = [] {
  if (!qEnvironmentVariableIsSet(kChildVariable)) return false;
  ::testing::RegisterTest("KeyringChild", "StoresItsKeyInTheSecretService", nullptr, nullptr, __FILE__, __LINE__,
                          []() -> ::testing::Test* {
                            struct Child : ::testing::Test {
                              void TestBody() override { keyringChild(); }
                            };
                            return new Child;
                          });
  return true;
}();

TEST(SecureStoreKeyring, KeepsItsKeyInARealSecretService) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString home = dir.filePath(QStringLiteral("home"));
  const QString runtime = dir.filePath(QStringLiteral("run"));
  const QString store = dir.filePath(QStringLiteral("store"));
  ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(runtime) && QDir().mkpath(store));
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

  // The daemon runs in the foreground under the private bus and is stopped
  // by its process id before the bus ends.
  const QString script = QStringLiteral(
      "printf throwaway-pw | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &\n"
      "keyring=$!\n"
      "for i in $(seq 100); do\n"
      "  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \\\n"
      "    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true && break\n"
      "  sleep 0.1\n"
      "done\n"
      "\"$0\" --gtest_filter=KeyringChild.*\n"
      "status=$?\n"
      "kill $keyring 2>/dev/null; wait $keyring 2>/dev/null\n"
      "exit $status\n");
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home);
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
  env.insert(QString::fromLatin1(kChildVariable), store);
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral("dbus-run-session"),
              {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
               QCoreApplication::applicationFilePath()});
  ASSERT_TRUE(child.waitForStarted(10000));
  const bool finished = child.waitForFinished(120000);
  if (!finished) {
    child.kill();
    child.waitForFinished(5000);
  }
  const std::string output = child.readAll().toStdString();
  ASSERT_TRUE(finished) << output;
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(child.exitCode(), 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace
}  // namespace folvane::app
