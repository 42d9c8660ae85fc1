// The start-up benchmark's baseline: a bare Qt Quick window in the Material
// style with one label and one button, made as the program makes its own
// window. Prints "frame bare" on standard output at its first frame.
#include <cstdio>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

const char kWindow[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    width: 1280
    height: 800
    visible: true
    title: "Leeg venster"
    ColumnLayout {
        anchors.centerIn: parent
        Label { text: "Welkom" }
        Button { text: "Openen" }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQmlApplicationEngine engine;
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* object, const QUrl&) {
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window) {
      std::fprintf(stderr, "bare_window: geen venster\n");
      QCoreApplication::exit(1);
      return;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
          std::printf("frame bare\n");
          std::fflush(stdout);
        },
        Qt::SingleShotConnection);
  });
  engine.loadData(kWindow);
  return app.exec();
}
