// The built program on the test's private X server, driven as a user drives
// it: its windows found by their names and keys sent through the X server
// (xdotool). Its home and XDG folders lie in a temporary folder of the test.
#pragma once

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "support/qt_app.h"

namespace folvane::test {

// Runs xdotool; its standard output, trimmed, or nothing when it failed.
inline QString xdotool(const QStringList& arguments) {
  QProcess run;
  run.start(QStringLiteral("xdotool"), arguments);
  if (!run.waitForFinished(10000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) return {};
  return QString::fromUtf8(run.readAllStandardOutput()).trimmed();
}

// The first visible X window whose name is exactly `name`, waiting up to
// `ms` for it; empty when none showed.
inline QString windowNamed(const QString& name, int ms) {
  QDeadlineTimer deadline(ms);
  do {
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^%1$").arg(QRegularExpression::escape(name))});
    if (!found.isEmpty()) return found.section(QLatin1Char('\n'), 0, 0);
    QThread::msleep(200);
  } while (!deadline.hasExpired());
  return {};
}

// Gives `window` the keyboard.
inline void focusWindow(const QString& window) {
  xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
  QThread::msleep(300);
}

// Presses `combination` ("ctrl+shift+s", "Return") in the window that has
// the keyboard, and gives it a moment.
inline void pressKeys(const QString& combination) {
  xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), combination});
  QThread::msleep(300);
}

// Types `text` key by key in the window that has the keyboard.
inline void typeText(const QString& text) {
  xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
  QThread::msleep(300);
}

class XProgram {
 public:
  XProgram() = default;
  XProgram(const XProgram&) = delete;
  XProgram& operator=(const XProgram&) = delete;
  ~XProgram() { stop(); }

  // Starts the built program with `arguments` on the X server (xcb), at home
  // in `home` with GTK's settings in memory and the frame report on; `adjust`
  // changes its environment further. Waits up to `ms` for the line `ready`
  // ("frame home", "frame viewer") and for its window "Folvane" (or
  // `windowName`).
  ::testing::AssertionResult start(const QTemporaryDir& home, const QStringList& arguments, const QByteArray& ready,
                                   const std::function<void(QProcessEnvironment&)>& adjust = {},
                                   const QString& windowName = QString(), int ms = 60000) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return ::testing::AssertionFailure() << "needs an X server (xvfb-run)";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("XDG_CURRENT_DESKTOP");
    environment.insert("HOME", home.path());
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    environment.insert("FOLVANE_FRAME_REPORT", "1");
    // GTK keeps its settings in memory, whether or not a session bus runs.
    environment.insert("GSETTINGS_BACKEND", "memory");
    if (adjust) adjust(environment);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral(FOLVANE_PROGRAM), arguments);
    if (!process_.waitForStarted(10000)) return ::testing::AssertionFailure() << "the program did not start";
    if (!printed(ready, ms)) {
      return ::testing::AssertionFailure() << "no \"" << ready.constData() << "\"\n" << log().constData();
    }
    window_ = windowNamed(QStringLiteral("Folvane"), 10000);
    if (window_.isEmpty() && !windowName.isEmpty()) window_ = windowNamed(windowName, 5000);
    if (window_.isEmpty()) return ::testing::AssertionFailure() << "the program's window was not found";
    return ::testing::AssertionSuccess();
  }

  void stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
  }

  // The program's main window (an X window id).
  const QString& window() const { return window_; }

  // Waits until the program printed `line` on its standard output.
  bool printed(const QByteArray& line, int ms) {
    return spinUntil(
        [&] {
          take();
          return output_.contains(line + '\n');
        },
        ms);
  }
  // What the program wrote so far, for a failure's message.
  QByteArray log() {
    take();
    return "stdout:\n" + output_ + "\nstderr:\n" + errors_;
  }

 private:
  void take() {
    output_ += process_.readAllStandardOutput();
    errors_ += process_.readAllStandardError();
  }

  QProcess process_;
  QByteArray output_, errors_;
  QString window_;
};

}  // namespace folvane::test
