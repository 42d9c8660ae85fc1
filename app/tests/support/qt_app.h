// The Qt application object of an app test executable, and waiting for
// futures and queued work while the event loop does not run.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QGuiApplication>
#include <QThread>

namespace folvane::test {

class QtAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) app_ = new QGuiApplication(argc_, argv_);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[20] = "folvane_app_tests";
  char* argv_[2] = {name_, nullptr};
  QGuiApplication* app_ = nullptr;
};

inline ::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Runs queued work (replies, render results) until nothing is left.
inline void settle() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// How long a wait for the window lasts unless told: long enough for a
// machine that runs the whole suite at once, so only a thing that never
// comes runs it out.
inline constexpr int kWindowWaitMs = 20000;

// Runs the event loop until `done` holds or the time is up.
template <class Pred>
bool spinUntil(Pred done, int timeoutMs = kWindowWaitMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!done()) QThread::msleep(1);
  }
  return true;
}

template <class T>
bool waitFor(const QFuture<T>& future, int timeoutMs = kWindowWaitMs) {
  return spinUntil([&] { return future.isFinished(); }, timeoutMs);
}

}  // namespace folvane::test
