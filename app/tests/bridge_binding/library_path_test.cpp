// Where the core library is loaded from: the program folder or the absolute
// folder of the development override, never the working directory.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "bridge/bridge_error.h"
#include "bridge/core_exports.h"
#include "bridge/core_lib.h"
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
    EXPECT_TRUE(e.text().contains(QStringLiteral("by open(") + junk.fileName())) << e.text().toStdString();
  }
}

}  // namespace
}  // namespace folvane::test
