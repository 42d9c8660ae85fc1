// Closing the window of a busy program on a busy machine. The machine is kept
// busy by four times as many spinning processes as it has processors; the
// program opens a 150-page document (it reads the pages, draws the first
// ones and renders thumbnails meanwhile). The window manager's close request
// arrives at ten moments spread over the first five seconds after the window
// shows: before the viewer's first frame, while the document opens and while
// the thumbnails render. Every one ends the program with exit code 0; none is
// left waiting for a second request.
//
// Each program starts with empty caches, as on a fresh machine. The window
// must go within four seconds of the request: a user who sees it stay
// longer takes the close as ignored and asks again. (When the window drew
// with OpenGL on a software rasterizer, compiling its shaders kept such a
// machine from reading the close for up to seventeen seconds.) Ending the
// program after that may take longer; the user no longer waits for it.
//
// The same again as a user's desktop does it: a window manager runs (it
// frames the window, takes focus and answers for it), ten busy processes
// load the machine, and the close comes through the window manager, asked
// of it as a taskbar does or with its Alt+F4, half a second to three
// seconds after the window shows, on documents of 1, 150 and 397 pages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "support/closing_program.h"
#include "support/qt_app.h"
#include "support/text_pdf.h"

namespace folvane::test {
namespace {

// Spinning processes that keep every processor busy while they live.
class BusyMachine {
 public:
  explicit BusyMachine(int processes) {
    for (int i = 0; i < processes; ++i) {
      auto spinner = std::make_unique<QProcess>();
      spinner->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
      if (spinner->waitForStarted(5000)) spinners_.push_back(std::move(spinner));
    }
  }
  ~BusyMachine() {
    for (auto& spinner : spinners_) spinner->kill();
    for (auto& spinner : spinners_) spinner->waitForFinished(5000);
  }
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

  int running() const { return static_cast<int>(spinners_.size()); }

 private:
  std::vector<std::unique_ptr<QProcess>> spinners_;
};

// A window manager on the test's display while it lives (Openbox, with its
// own settings and home in `home`).
class RunningWindowManager {
 public:
  RunningWindowManager(const QString& home, WindowManagerConnection& x) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.insert("XDG_CONFIG_HOME", home + "/config");
    environment.insert("XDG_CACHE_HOME", home + "/cache");
    manager_.setProcessEnvironment(environment);
    manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    running_ = manager_.waitForStarted(10000) && spinUntil([&] { return x.windowManagerRuns(); }, 30000);
  }
  ~RunningWindowManager() {
    manager_.terminate();
    if (!manager_.waitForFinished(10000)) manager_.kill();
    manager_.waitForFinished(5000);
  }
  RunningWindowManager(const RunningWindowManager&) = delete;
  RunningWindowManager& operator=(const RunningWindowManager&) = delete;

  bool running() const { return running_; }

 private:
  QProcess manager_;
  bool running_ = false;
};

// Gives the window the focus through the window manager and presses its
// close keys there, as the user does (xdotool, through the X server's test
// keyboard); true when xdotool did so.
bool pressAltF4On(xcb_window_t window) {
  QProcess keys;
  keys.start(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"),
                                         QString::number(window), QStringLiteral("key"),
                                         QStringLiteral("--clearmodifiers"), QStringLiteral("alt+F4")});
  return keys.waitForFinished(60000) && keys.exitStatus() == QProcess::NormalExit && keys.exitCode() == 0;
}

// How long a user waits for a closed window to go before taking the close
// as ignored, counted from the request.
constexpr int kWindowGoesWithinMs = 4000;

class CloseUnderLoad : public ClosingProgram {
 protected:
  // The window goes soon enough for the user; the program then ends with
  // exit code 0.
  void expectClosesSoon(QProcess& program) {
    const qint64 pid = program.processId();
    QElapsedTimer waited;
    waited.start();
    spinUntil([&] { return program.state() == QProcess::NotRunning || x_.mappedWindowsOf(pid).empty(); }, 60000);
    const qint64 took = waited.elapsed();
    EXPECT_LE(took, kWindowGoesWithinMs) << "the window went only " << took << " ms after the close request";
    expectEndsWithZero(program, 60000);
  }
};

TEST_F(CloseUnderLoad, EveryCloseRequestInTheFirstSecondsEndsTheProgram) {
  const QString pdf = home_.filePath(QStringLiteral("rapport.pdf"));
  writePages(pdf, 150);
  ASSERT_EQ(pdfinfoPages(pdf), 150);

  const int processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  BusyMachine busy(4 * std::max(1, processors));
  ASSERT_EQ(busy.running(), 4 * std::max(1, processors));

  // Ten moments after the window shows: one at random in each half second
  // of the first five seconds. The seed is printed so a failure can be
  // looked at again.
  const auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> within(0, 499);
  for (int slot = 0; slot < 10; ++slot) {
    const int delayMs = slot * 500 + within(random);
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", close " << delayMs << " ms after the window showed");
    QTemporaryDir folder(home_.filePath(QStringLiteral("run-XXXXXX")));
    QProcess program;
    ASSERT_TRUE(start(program, folder.path(), pdf));
    const std::optional<xcb_window_t> window = mainWindow(program, 90000);
    ASSERT_TRUE(window) << (others_ ? "the program shows more than one window" : "no window of the program") << "\n"
                        << program.readAllStandardError().toStdString();
    ASSERT_TRUE(x_.takesDeleteWindow(*window));
    QTest::qWait(delayMs);
    ASSERT_NE(program.state(), QProcess::NotRunning)
        << "the program ended by itself\n" << program.readAllStandardError().toStdString();
    ASSERT_TRUE(x_.sendDeleteWindow(*window));
    expectClosesSoon(program);
    if (HasFailure()) return;
  }
}

TEST_F(CloseUnderLoad, EveryCloseThroughAWindowManagerEndsTheProgram) {
  ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) << "needs openbox";
  ASSERT_FALSE(x_.windowManagerRuns()) << "another window manager runs on the test's display";
  RunningWindowManager manager(home_.filePath(QStringLiteral("manager")), x_);
  ASSERT_TRUE(manager.running()) << "openbox did not take the display";

  enum class Way { TaskbarClose, AltF4 };
  struct Document {
    int pages;
    QString path;
  };
  std::vector<Document> documents{{1, {}}, {150, {}}, {397, {}}};
  for (Document& document : documents) {
    document.path = home_.filePath(QStringLiteral("stuk-%1.pdf").arg(document.pages));
    writePages(document.path, document.pages);
    ASSERT_EQ(pdfinfoPages(document.path), document.pages);
  }

  BusyMachine busy(10);
  ASSERT_EQ(busy.running(), 10);

  const auto seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> moment(500, 3000);
  for (const Document& document : documents) {
    for (const Way way : {Way::TaskbarClose, Way::AltF4, Way::TaskbarClose, Way::AltF4}) {
      const int delayMs = moment(random);
      SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << document.pages << " pages, "
                                      << (way == Way::AltF4 ? "Alt+F4" : "_NET_CLOSE_WINDOW") << " " << delayMs
                                      << " ms after the window showed");
      QTemporaryDir folder(home_.filePath(QStringLiteral("run-XXXXXX")));
      QProcess program;
      ASSERT_TRUE(start(program, folder.path(), document.path));
      const std::optional<xcb_window_t> window = mainWindow(program, 90000);
      ASSERT_TRUE(window) << (others_ ? "the program shows more than one window" : "no window of the program")
                          << "\n"
                          << program.readAllStandardError().toStdString();
      QTest::qWait(delayMs);
      ASSERT_NE(program.state(), QProcess::NotRunning)
          << "the program ended by itself\n" << program.readAllStandardError().toStdString();
      ASSERT_TRUE(way == Way::AltF4 ? pressAltF4On(*window) : x_.askWindowManagerToClose(*window));
      expectClosesSoon(program);
      if (HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace folvane::test
