// Closing the window of a busy program on a busy machine. The machine is kept
// busy by twice as many spinning processes as it has processors; the program
// opens a 150-page document (it reads the pages, draws the first ones and
// renders thumbnails meanwhile). The window manager's close request arrives
// at ten moments spread over the first five seconds after the window shows:
// before the viewer's first frame, while the document opens and while the
// thumbnails render. Every one ends the program with exit code 0; none is
// left waiting for a second request.
//
// The bound is generous: on such a machine a software renderer may take
// Qt's scene graph twenty seconds for a first frame, and the window's event
// handling waits for that frame before it reads the close request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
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

class CloseUnderLoad : public ClosingProgram {};

TEST_F(CloseUnderLoad, EveryCloseRequestInTheFirstSecondsEndsTheProgram) {
  const QString pdf = home_.filePath(QStringLiteral("rapport.pdf"));
  writePages(pdf, 150);
  ASSERT_EQ(pdfinfoPages(pdf), 150);

  const int processors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  BusyMachine busy(2 * std::max(1, processors));
  ASSERT_EQ(busy.running(), 2 * std::max(1, processors));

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
    expectEndsWithZero(program, 60000);
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace folvane::test
