// Test entry of the application's C++ tests: a GUI application object exists
// for the whole run, as Qt Quick items and the settings store need one.
#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Folvane"));
  QCoreApplication::setApplicationName(QStringLiteral("Folvane"));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
