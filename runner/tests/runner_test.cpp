// The desktop program's own parts: the arguments it hands on, the renderer
// it draws with, the appearance channel and the desktop entries it points at
// the chosen icon.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include "appearance_channel.h"
#include "core/signatures/presence_host.h"
#include "desktop_entries.h"
#include "native_plugins.h"
#include "program_arguments.h"
#include "software_drawing.h"

namespace folvane::runner {
namespace {

// Supplies the one application object the tests share. If one exists already, app stays null and
// TearDown deletes nothing. Googletest takes ownership of the registered environment, so nothing
// here deletes it.
class GuiApp : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!QCoreApplication::instance()) app = new QGuiApplication(argc, argv);
  }
  void TearDown() override { delete app; }
  // QGuiApplication keeps referring to argc and argv, so they are members that live as long as the
  // application and not locals of SetUp.
  int argc = 1;
  char name[8] = "runner";
  char* argv[2] = {name, nullptr};
  QGuiApplication* app = nullptr;
};
::testing::Environment* const kApp = ::testing::AddGlobalTestEnvironment(new GuiApp);

TEST(ProgramArguments, ArgumentsAfterTheProgramPathAreHandedOnAndBadUtf8BecomesAFileAddress) {
  // Five entries give four arguments. The valid UTF-8 name stays plain text, the bytes FF FE turn
  // the third entry into an address, and the option and the empty string come through unchanged.
  const char* argv[] = {"/opt/Folvane", "/home/an/Mijn stukken/één.pdf", "/tmp/\xff\xfe.pdf", "-platform", ""};
  EXPECT_EQ(programArguments(5, argv), (QStringList{QStringLiteral("/home/an/Mijn stukken/één.pdf"),
                                                    QStringLiteral("file:///tmp/%FF%FE.pdf"), "-platform", QString()}));
  // A relative name is taken from the current folder.
  const char* relative[] = {"/opt/Folvane", "r\xe9sum\xe9 1.pdf"};
  // The byte E9 is a Latin-1 letter but no valid UTF-8 in this place, so it becomes %E9, and the
  // space becomes %20. The folder in front is encoded too, with its slashes kept.
  const QStringList handed = programArguments(2, relative);
  ASSERT_EQ(handed.size(), 1);
  EXPECT_EQ(handed[0], QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(QDir::currentPath(), "/")) +
                           QStringLiteral("/r%E9sum%E9%201.pdf"));
  const char* only[] = {"/opt/Folvane"};
  EXPECT_TRUE(programArguments(1, only).isEmpty());
}

TEST(SoftwareDrawing, OnlyMesasSoftwareRasterizersAreTakenForSoftware) {
  struct Case {
    const char* renderer;
    bool software;
  };
  // Names are compared in lower case, which is why "Software Rasterizer" matches. The empty name
  // in the last row is what the renderer query gives when no OpenGL context can be made, and it
  // must not count as software.
  for (const Case& c : {
           Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
           Case{"softpipe", true},
           Case{"Software Rasterizer", true},
           // Hardware drivers that name the compiler they build shaders with.
           Case{"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
           Case{"SVGA3D; build: RELEASE; LLVM;", false},
           Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
           Case{"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
           Case{"virgl (Mesa Intel(R) Xe Graphics (TGL GT2))", false},
           Case{"", false},
       }) {
    EXPECT_EQ(isSoftwareRasterizer(c.renderer), c.software) << c.renderer;
  }
}

// The second call finds the child made by the first and returns, so the count stays at one.
TEST(NativePlugins, ThePresenceCheckIsOfferedOnceUnderTheApplication) {
  QObject application;
  EXPECT_EQ(application.findChild<QObject*>(presence::kHostName), nullptr);
  registerNativePlugins(&application);
  registerNativePlugins(&application);
  EXPECT_EQ(application.findChildren<QObject*>(presence::kHostName, Qt::FindDirectChildrenOnly).size(), 1);
  // The application looks for it under the application object itself.
  EXPECT_FALSE(presence::hosted());
  registerNativePlugins(QCoreApplication::instance());
  EXPECT_TRUE(presence::hosted());
  // The application object is shared by all tests, so the host is removed again; a host left
  // behind would make the earlier check that none is hosted fail when the tests are repeated.
  delete QCoreApplication::instance()->findChild<QObject*>(presence::kHostName);
  EXPECT_FALSE(presence::hosted());
}

TEST(DesktopEntries, TheProgramOfAnExecLineIsItsFirstWord) {
  struct Case {
    QString exec;
    std::optional<QString> program;
  };
  // Two layers of escapes are undone, first the desktop file's own and then those of the quoted
  // word. In the third row the file's \\" becomes \" and then a plain quote; in the fourth \s
  // becomes a space inside the quotes. A quote that is not closed, or an empty line, gives no
  // program.
  const Case cases[] = {
      {"/opt/folvane/Folvane %f", QStringLiteral("/opt/folvane/Folvane")},
      {"\"/opt/mijn programma/Folvane\" %f", QStringLiteral("/opt/mijn programma/Folvane")},
      {"\"/opt/a\\\\\"b/Folvane\"", QStringLiteral("/opt/a\"b/Folvane")},  // file text: "/opt/a\\"b/Folvane"
      {"\"/opt/mijn\\sprogramma/Folvane\" %f", QStringLiteral("/opt/mijn programma/Folvane")},
      {"\"/opt/open", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(execProgram(c.exec), c.program) << c.exec.toStdString();
}

// No value means that the entry needs no writing, which covers an icon that is already right as
// well as an entry that is not ours. Only the [Desktop Entry] group counts, both for finding the
// Exec line and for replacing the Icon line.
TEST(DesktopEntries, OnlyThisProgramsEntriesWithAnotherIconAreRewritten) {
  const QString program = QStringLiteral("/opt/folvane/Folvane");
  const QString icon = QStringLiteral("/opt/folvane/data/icons/folvane-white.png");
  struct Case {
    const char* what;
    QByteArray entry;
    std::optional<QByteArray> expected;
  };
  const Case cases[] = {
      {"ours, black icon", "[Desktop Entry]\nName=Folvane\nExec=/opt/folvane/Folvane %f\nIcon=/opt/folvane/data/icons/folvane-black.png\n",
       "[Desktop Entry]\nName=Folvane\nExec=/opt/folvane/Folvane %f\nIcon=/opt/folvane/data/icons/folvane-white.png\n"},
      {"ours, already white", "[Desktop Entry]\nExec=/opt/folvane/Folvane\nIcon=/opt/folvane/data/icons/folvane-white.png\n", std::nullopt},
      {"another installation", "[Desktop Entry]\nExec=/usr/local/Folvane %f\nIcon=x\n", std::nullopt},
      {"no Icon key", "[Desktop Entry]\nExec=/opt/folvane/Folvane\n", std::nullopt},
      {"Exec of another group only", "[Desktop Entry]\nExec=/bin/true\nIcon=x\n[Desktop Action Nieuw]\nExec=/opt/folvane/Folvane\n", std::nullopt},
      {"action group keeps its own icon",
       "[Desktop Entry]\nExec=/opt/folvane/Folvane\nIcon=x\n[Desktop Action A]\nIcon=y\n",
       "[Desktop Entry]\nExec=/opt/folvane/Folvane\nIcon=/opt/folvane/data/icons/folvane-white.png\n[Desktop Action A]\nIcon=y\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(withIcon(c.entry, program, icon), c.expected) << c.what;
}

// Each test gets its own folder with three icons and a desktop entry that starts out with the
// black one. Announcements are collected in a list, so a test can count them without a desktop.
class AppearanceChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* variant : {"black", "white", "a4"}) {
      QImage image(16, 16, QImage::Format_ARGB32);
      image.fill(Qt::black);
      ASSERT_TRUE(image.save(dir.filePath(QStringLiteral("folvane-%1.png").arg(QLatin1String(variant)))));
    }
    entry = dir.filePath("folvane.desktop");
    writeEntry("Icon=" + dir.filePath("folvane-black.png").toUtf8());
  }
  // Returns void because ASSERT_TRUE leaves the function with a plain return. The Exec program
  // matches the one in places(), which makes the entry count as this program's own.
  void writeEntry(const QByteArray& iconLine) {
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Desktop Entry]\nType=Application\nExec=/opt/Folvane %f\n" + iconLine + "\n");
  }
  QByteArray readEntry() {
    QFile file(entry);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The second entry path is never created, so the channel also has to cope with a missing file.
  // The callback uses the fixture, which outlives the channel each test makes in its body.
  AppearanceChannel::Places places() {
    return {dir.path(), "/opt/Folvane", {entry, dir.filePath("missing.desktop")},
            [this](const QStringList& changed) { announced.append(changed); }};
  }

  QTemporaryDir dir;
  QString entry;
  QList<QStringList> announced;
  QWindow window;
};

TEST_F(AppearanceChannelTest, SetIconAnswersAsTheTableSays) {
  AppearanceChannel channel(&window, places());
  struct Case {
    QString method;
    QVariant argument;
    QVariantMap reply;
  };
  const QVariantMap invalid{{"errorCode", "invalid_icon"}, {"errorMessage", "Onbekend app-icoon."}};
  // Success is a map with a "result" key holding a null value, not an empty map. Method and icon
  // names are case-sensitive: "White" is an invalid icon, whereas "SetIcon" is no method at all.
  const Case cases[] = {
      {"setIcon", "white", {{"result", QVariant()}}},
      {"setIcon", "White", invalid},
      {"setIcon", 2, invalid},
      {"setIcon", QVariant(), invalid},
      {"SetIcon", "white", {{"notImplemented", true}}},
      {"getIcon", "white", {{"notImplemented", true}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(channel.handleMethodCall(c.method, c.argument), c.reply) << c.method.toStdString();
  }
}

TEST_F(AppearanceChannelTest, TheEntryFollowsTheIconOnceAndTheDesktopIsToldOnce) {
  AppearanceChannel channel(&window, places());
  EXPECT_EQ(QCoreApplication::instance()->findChild<QObject*>(AppearanceChannel::kName), &channel);
  channel.handleMethodCall("setIcon", "white");
  // The line break at the end makes sure the whole Icon line matches and not just its beginning.
  EXPECT_TRUE(readEntry().contains("Icon=" + dir.filePath("folvane-white.png").toUtf8() + "\n"));
  // One announcement with one path: the missing entry is not reported as changed.
  EXPECT_EQ(announced, QList<QStringList>{{entry}});
  EXPECT_FALSE(window.icon().isNull());
  channel.handleMethodCall("setIcon", "white");
  EXPECT_EQ(announced.size(), 1);  // nothing changed the second time
}

TEST_F(AppearanceChannelTest, AnIconThatCannotBeLoadedFailsAndChangesNothing) {
  // Missing, and a picture that is not a PNG: the icons are read as PNG only.
  QFile::remove(dir.filePath("folvane-a4.png"));
  QImage bitmap(16, 16, QImage::Format_RGB32);
  bitmap.fill(Qt::black);
  // The explicit format overrides the suffix, so this file holds BMP data under a .png name. A
  // reader that judged by content would accept it.
  ASSERT_TRUE(bitmap.save(dir.filePath("folvane-white.png"), "BMP"));
  AppearanceChannel channel(&window, places());
  const QByteArray before = readEntry();
  for (const char* variant : {"a4", "white"}) {
    EXPECT_EQ(channel.handleMethodCall("setIcon", variant),
              (QVariantMap{{"errorCode", "icon_failed"}, {"errorMessage", "App-icoon kon niet worden geladen."}}))
        << variant;
  }
  EXPECT_EQ(readEntry(), before);
  EXPECT_TRUE(announced.isEmpty());
  // QWindow::icon() falls back to the application's icon, so this holds only while that one is
  // unset too.
  EXPECT_TRUE(window.icon().isNull());
}

}  // namespace
}  // namespace folvane::runner
