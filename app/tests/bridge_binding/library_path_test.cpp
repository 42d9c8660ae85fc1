// Where the core library is loaded from: the program folder or the absolute
// folder of the development override, never the working directory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bridge/bridge_error.h"
#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
#include "core/async/failure_text.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

using app::BridgeError;

class LibraryPath : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qgetenv(app::kCoreDirVariable);
    hadValue_ = qEnvironmentVariableIsSet(app::kCoreDirVariable);
    savedCwd_ = QDir::currentPath();
  }
  void TearDown() override {
    if (hadValue_) qputenv(app::kCoreDirVariable, saved_);
    else qunsetenv(app::kCoreDirVariable);
    QDir::setCurrent(savedCwd_);
  }
  QByteArray saved_;
  bool hadValue_ = false;
  QString savedCwd_;
};

TEST_F(LibraryPath, ComesFromTheProgramFolderOrTheAbsoluteOverride) {
  const QString programFolder = QCoreApplication::applicationDirPath();
  const struct {
    const char* what;
    std::optional<QByteArray> variable;
    std::optional<QString> path;  // nullopt: refused
  } cases[] = {
      {"no override: the program folder", std::nullopt, programFolder + "/libfolvane_core.so"},
      {"empty override counts as none", QByteArray(), programFolder + "/libfolvane_core.so"},
      {"absolute override", QByteArray("/opt/folvane"), QStringLiteral("/opt/folvane/libfolvane_core.so")},
      {"relative override is refused", QByteArray("build/dist"), std::nullopt},
      {"a dot is relative too", QByteArray("."), std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.variable) qputenv(app::kCoreDirVariable, *c.variable);
    else qunsetenv(app::kCoreDirVariable);
    std::optional<QString> path;
    try {
      path = app::coreLibraryPath();
    } catch (const BridgeError& e) {
      EXPECT_EQ(e.kind(), BridgeError::Kind::State) << c.what;
    }
    EXPECT_EQ(path, c.path) << c.what;
  }
}

TEST_F(LibraryPath, ALibraryPlantedInTheWorkingDirectoryIsNotLoaded) {
  QTemporaryDir cwd;
  ASSERT_TRUE(cwd.isValid());
  QFile planted(cwd.filePath("libfolvane_core.so"));
  ASSERT_TRUE(planted.open(QIODevice::WriteOnly));
  planted.write("not a library");
  planted.close();
  QDir::setCurrent(cwd.path());
  qunsetenv(app::kCoreDirVariable);
  EXPECT_NE(app::coreLibraryPath(), planted.fileName());
  EXPECT_EQ(app::coreLibraryPath(), QCoreApplication::applicationDirPath() + "/libfolvane_core.so");
}

TEST_F(LibraryPath, AMissingLibraryFailsInitWithItsPathAndIsNotSearchedForByName) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  qputenv(app::kCoreDirVariable, empty.path().toLocal8Bit());
  QFuture<void> init = app::CoreLib::instance().init();
  try {
    init.waitForFinished();
    FAIL() << "init succeeded without a library";
  } catch (const BridgeError& e) {
    EXPECT_TRUE(e.text().contains(empty.filePath("libfolvane_core.so"))) << e.text().toStdString();
  }
  EXPECT_FALSE(app::CoreLib::instance().isInitialized());
}

TEST_F(LibraryPath, LoadingRefusesRelativePathsAndFilesThatAreNoLibrary) {
  EXPECT_THROW(app::loadCoreLibrary(QStringLiteral("libfolvane_core.so")), BridgeError);
  QTemporaryDir dir;
  QFile junk(dir.filePath("libfolvane_core.so"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a library");
  junk.close();
  try {
    app::loadCoreLibrary(junk.fileName());
    FAIL() << "a file that is no library loaded";
  } catch (const BridgeError& e) {
    EXPECT_TRUE(e.text().contains(QStringLiteral("geladen uit ") + junk.fileName())) << e.text().toStdString();
  }
}

// Loads the library as an ordinary user (root hands the load to a child
// that drops to "nobody"), printing the user's text of the failure; 0 when
// it failed as it should.
int loadAsOrdinaryUser(const QString& path) {
  const auto attempt = [&path] {
    try {
      app::loadCoreLibrary(path);
    } catch (const BridgeError& e) {
      std::fprintf(stderr, "%s\n", qPrintable(app::failureText(std::make_exception_ptr(e), app::FileUse::reading)));
      std::fflush(stderr);
      return 0;
    }
    return 1;
  };
  if (::geteuid() != 0) return attempt();
  const pid_t child = ::fork();
  if (child < 0) return 4;
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(3);
    std::_Exit(attempt());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 5;
  return WEXITSTATUS(status);
}

// A library that cannot be read says why in words the user's texts turn
// into Dutch (the system's cause with its number, or the engine's own), never
// the loader's English: a folder in its place, and a folder the user may not
// enter (as root the load runs in a child that has dropped to an ordinary
// user).
TEST(LibraryPathDeathTest, ALibraryThatCannotBeReadSaysWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.filePath("map/libfolvane_core.so");
  ASSERT_TRUE(QDir().mkpath(folder));
  try {
    app::loadCoreLibrary(folder);
    FAIL() << "a folder loaded";
  } catch (const BridgeError& e) {
    EXPECT_EQ(e.text(), QStringLiteral("Kernbibliotheek kon niet worden geladen: %1: dit is geen gewoon bestand").arg(folder));
  }
  const QString closed = dir.filePath("dicht");
  ASSERT_TRUE(QDir().mkpath(closed));
  QFile::copy(QStringLiteral(FOLVANE_DIST_DIR "/libfolvane_core.so"), closed + "/libfolvane_core.so");
  // Root's child drops to another user; an ordinary user is kept out of its own.
  ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), ::geteuid() == 0 ? 0700 : 0000), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  // The check runs in a child that re-runs this test with a folder of its own,
  // so the child clears that folder before it ends.
  EXPECT_EXIT(
      {
        const int code = loadAsOrdinaryUser(closed + "/libfolvane_core.so");
        ::chmod(QFile::encodeName(closed).constData(), 0700);
        dir.remove();
        std::_Exit(code);
      },
      testing::ExitedWithCode(0), "Kernbibliotheek kon niet worden geladen: .*/dicht/libfolvane_core.so: Geen toestemming om dit bestand te lezen\\.");
  ::chmod(QFile::encodeName(closed).constData(), 0700);
}

}  // namespace
}  // namespace folvane::test
