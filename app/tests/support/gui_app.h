#pragma once
// The GUI application object of a shell test executable, made before the
// first test: Qt Quick items, timers and the settings store need one.
#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace folvane::app::test {

class GuiAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!QCoreApplication::instance()) _app = new QGuiApplication(_argc, _argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Folvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Folvane"));
  }
  void TearDown() override {
    delete _app;
    _app = nullptr;
  }

 private:
  int _argc = 1;
  char _name[8] = "folvane";
  char* _argv[2] = {_name, nullptr};
  QGuiApplication* _app = nullptr;
};

inline ::testing::Environment* const kGuiAppEnvironment = ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);

}  // namespace folvane::app::test
