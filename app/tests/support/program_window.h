#pragma once
// The program's application in a window of the test: the QML module and the
// core from the program folder, settings and data in the test's folder, and
// Main given `arguments` as the program gives it its command line.
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

namespace folvane::test {

// The active window, or nullptr with the reason in `error`.
inline QQuickWindow* openProgramWindow(QQmlEngine& engine, const QString& home, const QStringList& arguments,
                                       int width, QString& error) {
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
  qputenv("FOLVANE_CORE_DIR", FOLVANE_DIST_DIR);
  engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nimport Folvane\n"
      "Window { id: win; height: 880; visible: true\n"
      "  required property list<string> arguments\n"
      "  Main { arguments: win.arguments } }\n",
      QUrl());
  if (!component.isReady()) {
    error = component.errorString();
    return nullptr;
  }
  auto* window = qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
      {{QStringLiteral("arguments"), arguments}, {QStringLiteral("width"), width}}));
  if (!window) {
    error = QStringLiteral("no window");
    return nullptr;
  }
  // Shortcuts fire in the active window only.
  window->requestActivate();
  if (!QTest::qWaitForWindowActive(window)) error = QStringLiteral("the window did not become active");
  return window;
}

inline QQuickWindow* openProgramWindow(QQmlEngine& engine, const QTemporaryDir& home, const QStringList& arguments,
                                       int width, QString& error) {
  return openProgramWindow(engine, home.path(), arguments, width, error);
}

}  // namespace folvane::test
