// The program's own files are its user's alone, whatever the umask: started
// under umask 000, the settings (profile and recent list), the secure store
// with its key file and the font folder come out as folders 0700 and files
// 0600; folders and a settings file found open to others are narrowed when
// the program starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "core/fonts/font_service.h"
#include "core/secure_store/secure_store.h"
#include "core/settings/settings_store.h"
#include "core/shell/local_profile.h"
#include "core/shell/recent_files.h"
#include "support/await.h"
#include "support/qt_app.h"

namespace folvane::app {
namespace {

// No keyring answers: the secure store keeps its key in a file.
class SilentKeyring : public KeyringAccess {
 public:
  Lookup lookup(const QString&) override { return {Status::unavailable, {}, QStringLiteral("geen sleutelbos")}; }
  bool store(const QString&, const QByteArray&, QString*) override { return false; }
};

mode_t modeOf(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The program's user data under a folder of the test, its names as the
// program's own.
class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("Folvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Folvane"));
    SettingsStore::setFolderForTesting({});
    ASSERT_EQ(SettingsStore::folder(), home.filePath("data/Folvane/Folvane"));
  }
  void TearDown() override {
    ::umask(umaskBefore);
    QFile::remove(SettingsStore::filePath());
  }
  QString data(const char* name) const { return home.filePath(QStringLiteral("data/") + QString::fromUtf8(name)); }
  static FontService fontService(const QString& folder) {
    FontService::Core core;
    core.setUserDir = [](const QString&) { return QtFuture::makeReadyFuture(); };
    return FontService(core, folder);
  }
  // Each folder and file under `data/Folvane` with its mode, where it is not
  // the user's alone.
  QStringList openToOthers() const {
    QStringList open;
    QDirIterator it(data("Folvane"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const auto check = [&](const QString& path) {
      const mode_t mode = modeOf(path);
      const mode_t wanted = QFileInfo(path).isDir() ? 0700 : 0600;
      if (mode != wanted) open << QStringLiteral("%1 %2").arg(path).arg(mode, 4, 8, QLatin1Char('0'));
    };
    check(data("Folvane"));
    while (it.hasNext()) check(it.next());
    return open;
  }

  QTemporaryDir home;
  mode_t umaskBefore = ::umask(0);
};

TEST_F(PrivateFiles, UnderUmask000EverythingTheProgramMakesIsItsUsersAlone) {
  LocalProfile::setName(QStringLiteral("Anna"));
  RecentFiles::add({QStringLiteral("/home/anna/offerte.pdf"), QStringLiteral("offerte.pdf"),
                    QDateTime::currentDateTime(), 3});
  SecureStore store([] { return SettingsStore::folder(); }, std::make_shared<SilentKeyring>());
  store.write(QStringLiteral("token"), QStringLiteral("geheim"));
  FontService fonts = fontService(SettingsStore::folder() + QStringLiteral("/fonts"));
  ASSERT_TRUE(test::awaitFinished(fonts.dir()));

  QStringList made;
  QDirIterator it(data("Folvane"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) made << it.next().mid(data("Folvane").size() + 1);
  made.sort();
  EXPECT_EQ(made, (QStringList{"Folvane", "Folvane/fonts", "Folvane/secure-store.bin", "Folvane/secure-store.key",
                               "Folvane/settings.ini"}));
  EXPECT_EQ(openToOthers(), QStringList());
}

TEST_F(PrivateFiles, WhatIsFoundOpenToOthersIsNarrowedAtStart) {
  ASSERT_TRUE(QDir().mkpath(data("Folvane/Folvane/fonts")));
  QFile ini(data("Folvane/Folvane/settings.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[profile]\nname=Anna\n");
  ini.close();
  for (const char* path : {"Folvane", "Folvane/Folvane", "Folvane/Folvane/fonts"}) {
    ASSERT_EQ(::chmod(QFile::encodeName(data(path)).constData(), 0777), 0);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(ini.fileName()).constData(), 0666), 0);

  // What the program does at its start: the profile, then the font folder.
  LocalProfile::load();
  FontService fonts = fontService(SettingsStore::folder() + QStringLiteral("/fonts"));
  ASSERT_TRUE(test::awaitFinished(fonts.dir()));
  EXPECT_EQ(openToOthers(), QStringList());
}

}  // namespace
}  // namespace folvane::app
