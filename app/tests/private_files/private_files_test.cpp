// The program's own files are its user's alone, whatever the umask: started
// under umask 000, the settings (profile and recent list), the secure store
// with its key file and the font folder come out as folders 0700 and files
// 0600; folders and a settings file found open to others are narrowed when
// the program starts, and one the user made read-only keeps its mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "core/fonts/font_service.h"
#include "core/secure_store/secure_store.h"
#include "core/settings/set_aside_notices.h"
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

QByteArray contentsOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ownRegularFile(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Another user put entries in the folder while it was open to all: the
// settings file as a link to a file of his (with a recent entry of his), the
// font folder as a link to a folder of his, the secure store as a link and
// its key as a file of his. At start they are set aside, never followed:
// his entry is not shown, nothing is written into his files, and the
// program starts with fresh settings, store and font folder of its own.
TEST_F(PrivateFiles, WhatAnotherUserPlantedIsSetAsideNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a file of another owner needs root to arrange";
  const QString other = home.filePath(QStringLiteral("ander"));
  ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/fonts")));
  SettingsStore::setFolderForTesting(other);
  RecentFiles::add({QStringLiteral("/home/ander/geplant.pdf"), QStringLiteral("geplant.pdf"),
                    QDateTime::currentDateTime(), 1});
  SettingsStore::setFolderForTesting({});
  const QString planted = other + QStringLiteral("/settings.ini");
  const QString plantedKey = data("Folvane/Folvane/secure-store.key");
  ASSERT_TRUE(QDir().mkpath(data("Folvane/Folvane")));
  {
    QFile key(plantedKey);
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(QByteArray(32, 'k'));
  }
  for (const QString& path : {planted, other + QStringLiteral("/fonts"), plantedKey}) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0666), 0);
  for (const char* path : {"Folvane", "Folvane/Folvane"}) {
    ASSERT_EQ(::chmod(QFile::encodeName(data(path)).constData(), 0777), 0);
  }
  ASSERT_TRUE(QFile::link(planted, data("Folvane/Folvane/settings.ini")));
  ASSERT_TRUE(QFile::link(other + QStringLiteral("/fonts"), data("Folvane/Folvane/fonts")));
  ASSERT_TRUE(QFile::link(planted, data("Folvane/Folvane/secure-store.bin")));
  const QByteArray plantedBefore = contentsOf(planted);
  ASSERT_TRUE(plantedBefore.contains("geplant.pdf"));

  // The start: the recent list, the font folder, the secure store.
  EXPECT_TRUE(RecentFiles::load().isEmpty()) << "the planted entry is shown";
  RecentFiles::add({QStringLiteral("/home/anna/offerte.pdf"), QStringLiteral("offerte.pdf"),
                    QDateTime::currentDateTime(), 3});
  FontService fonts = fontService(SettingsStore::folder() + QStringLiteral("/fonts"));
  ASSERT_TRUE(test::awaitFinished(fonts.dir()));
  SecureStore store([] { return SettingsStore::folder(); }, std::make_shared<SilentKeyring>());
  EXPECT_NO_THROW(store.write(QStringLiteral("token"), QStringLiteral("geheim")));
  EXPECT_EQ(store.read(QStringLiteral("token")), QStringLiteral("geheim"));

  EXPECT_EQ(contentsOf(planted), plantedBefore) << "written through the planted link";
  EXPECT_TRUE(QDir(other + QStringLiteral("/fonts")).isEmpty());
  for (const char* name : {"settings.ini", "secure-store.bin", "secure-store.key"}) {
    EXPECT_TRUE(ownRegularFile(data("Folvane/Folvane/") + QString::fromLatin1(name))) << name;
  }
  EXPECT_FALSE(QFileInfo(data("Folvane/Folvane/fonts")).isSymLink());
  EXPECT_TRUE(QFileInfo(data("Folvane/Folvane/fonts")).isDir());
  EXPECT_EQ(RecentFiles::load().size(), 1);
  // What was set aside is still there to look at, under another name.
  const QStringList aside = QDir(data("Folvane/Folvane")).entryList({QStringLiteral("*.vreemd-*")},
                                                                    QDir::AllEntries | QDir::System);
  EXPECT_EQ(aside.size(), 4) << aside.join(u' ').toStdString();
}

// A home without id mapping (NFS, sshfs): every entry, the folders
// included, reads as another id's. Ownership then says nothing: the
// settings (a link to a file of the same id, as the user's dotfiles read)
// are used as they are, nothing is set aside, nothing is said.
TEST_F(PrivateFiles, WhereTheFolderReadsAsAnothersNothingIsSetAside) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another id need root to arrange";
  const QString dotfiles = home.filePath(QStringLiteral("dotfiles"));
  ASSERT_TRUE(QDir().mkpath(dotfiles));
  ASSERT_TRUE(QDir().mkpath(data("Folvane/Folvane")));
  const QString target = dotfiles + QStringLiteral("/folvane.ini");
  {
    QFile ini(target);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nprofile.name=Anna\n");
  }
  const QString link = data("Folvane/Folvane/settings.ini");
  ASSERT_TRUE(QFile::link(target, link));
  for (const QString& path : {target, dotfiles, data("Folvane"), data("Folvane/Folvane")}) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
  }
  ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
  SetAsideNotices::instance().take();

  LocalProfile::load();
  EXPECT_EQ(LocalProfile::name().value_or(QString()), QStringLiteral("Anna"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(QDir(data("Folvane/Folvane")).entryList({QStringLiteral("*vreemd*")}, QDir::AllEntries | QDir::System),
            QStringList());
  EXPECT_EQ(SetAsideNotices::instance().take(), QStringList());
}

// The settings file keeps the mode the user gave it. One made read-only is
// read and never rewritten: its mode and bytes stay, opening a document
// still works, and the program says once that settings cannot be stored. A
// writable one open to others is narrowed and written as before.
TEST_F(PrivateFiles, ASettingsFileKeepsTheModeTheUserGaveIt) {
  struct Case {
    const char* name;
    mode_t mode;
    mode_t after;
    bool written;
  } cases[] = {
      {"read-only for all", 0444, 0444, false},
      {"read-only for the user alone", 0400, 0400, false},
      {"writable and open to others", 0644, 0600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = home.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(QDir().mkpath(folder));
    SettingsStore::setFolderForTesting(folder);
    LocalProfile::setName(QStringLiteral("Anna"));
    const QString ini = SettingsStore::filePath();
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), c.mode), 0);
    const QByteArray before = contentsOf(ini);
    SetAsideNotices::instance().take();

    LocalProfile::load();
    EXPECT_EQ(LocalProfile::name().value_or(QString()), QStringLiteral("Anna"));
    EXPECT_NO_THROW(RecentFiles::add({QStringLiteral("/home/anna/offerte.pdf"), QStringLiteral("offerte.pdf"),
                                      QDateTime::currentDateTime(), 3}));
    LocalProfile::setName(QStringLiteral("Bert"));

    EXPECT_EQ(modeOf(ini), c.after);
    const QByteArray after = contentsOf(ini);
    if (c.written) {
      EXPECT_TRUE(after.contains("Bert") && after.contains("offerte.pdf")) << after.toStdString();
      EXPECT_EQ(SetAsideNotices::instance().take(), QStringList());
    } else {
      EXPECT_EQ(after, before);
      EXPECT_EQ(SetAsideNotices::instance().take(),
                QStringList{QStringLiteral("De instellingen kunnen niet worden opgeslagen: %1 is alleen-lezen.").arg(ini)});
    }
  }
  SettingsStore::setFolderForTesting({});
}

}  // namespace
}  // namespace folvane::app
