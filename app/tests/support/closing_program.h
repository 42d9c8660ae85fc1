// A fixture for tests that close the built program's window as a window
// manager does: it starts the program on a PDF with its home and XDG folders
// in a folder of the test, finds the one window the user sees, and checks
// that the program ends with exit code 0 once that window was closed.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <optional>

#include "support/qt_app.h"
#include "support/window_manager_connection.h"

namespace folvane::test {

class ClosingProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server (xvfb-run)";
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(x_.ok()) << "no connection to the X server";
  }

  // Starts the program with `pdf`, its home in `folder`; false when it did
  // not start. It reports its frames ("frame viewer") on its output.
  static bool start(QProcess& program, const QString& folder, const QString& pdf) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QT_QPA_PLATFORMTHEME");
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.insert("HOME", folder);
    environment.insert("XDG_DATA_HOME", folder + "/data");
    environment.insert("XDG_CONFIG_HOME", folder + "/config");
    // Every cache starts empty, as on a fresh machine: Qt's and Mesa's
    // (compiled shaders) too.
    environment.insert("XDG_CACHE_HOME", folder + "/cache");
    environment.remove("MESA_SHADER_CACHE_DIR");
    environment.remove("MESA_GLSL_CACHE_DIR");
    environment.insert("FOLVANE_FRAME_REPORT", "1");
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    program.start(QStringLiteral(FOLVANE_PROGRAM), {pdf});
    return program.waitForStarted(10000);
  }

  // The program's window as the user sees it; none when the program has no
  // mapped window or more than one (`others_` then counts them).
  std::optional<xcb_window_t> mainWindow(QProcess& program, int ms) {
    std::optional<xcb_window_t> found;
    spinUntil(
        [&] {
          const auto windows = x_.mappedWindowsOf(program.processId());
          if (windows.size() == 1 && windows.front().name == QStringLiteral("Folvane")) found = windows.front().id;
          others_ = windows.size() > 1 ? int(windows.size()) : 0;
          return found.has_value() || others_ > 0 || program.state() == QProcess::NotRunning;
        },
        ms);
    return found;
  }

  // The program, its window closed, ends within `ms` with exit code 0; it
  // is killed when it does not end.
  static void expectEndsWithZero(QProcess& program, int ms) {
    const bool ended = spinUntil([&] { return program.state() == QProcess::NotRunning; }, ms);
    if (!ended) {
      program.kill();
      program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the program kept running after its window was closed";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  }

  QTemporaryDir home_;
  WindowManagerConnection x_;
  int others_ = 0;
};

}  // namespace folvane::test
