/*
 * Builds the window from QML held in a string, so that no file has to be found first, and passes
 * the reason in as an initial property. If the QML yields no window, the reason goes to the log
 * instead.
 */
#include "start_error_window.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

namespace folvane::runner {
namespace {

// Only Qt Quick itself: this window must work when the application module does not.
constexpr char kWindow[] = R"(
import QtQuick
import QtQuick.Window
Window {
    property string reason
    title: "Folvane"
    width: 520
    height: Math.max(220, body.implicitHeight + 120)
    color: "#FBFAF8"
    Column {
        id: body
        x: 28; y: 28
        width: parent.width - 56
        spacing: 12
        Text { text: "Folvane kan niet starten"; font.pixelSize: 20; font.bold: true; color: "#16181D" }
        Text { width: parent.width; text: reason; textFormat: Text.PlainText; wrapMode: Text.Wrap; font.pixelSize: 14; color: "#16181D" }
    }
    Rectangle {
        anchors.right: parent.right; anchors.bottom: parent.bottom; anchors.margins: 20
        width: 110; height: 40; radius: 12; color: "#0B0B0C"
        Text { anchors.centerIn: parent; text: "Sluiten"; color: "white"; font.pixelSize: 14; font.bold: true }
        TapHandler { onTapped: Qt.quit() }
    }
}
)";

}  // namespace

void showStartError(QQmlEngine& engine, const QString& reason, const QString& screenshotFile) {
  QQmlComponent component(&engine);
  component.setData(kWindow, QUrl());
  QObject* window = component.createWithInitialProperties({{QStringLiteral("reason"), reason}});
  if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
    // Qt.quit() in the button makes the engine emit quit; this connection passes it on to the
    // application.
    QObject::connect(&engine, &QQmlEngine::quit, QCoreApplication::instance(), &QCoreApplication::quit);
    quick->show();
    if (!screenshotFile.isEmpty()) {
      // The window is the timer's context object: if it is destroyed within the 600 ms, the grab
      // is dropped and the captured pointer is not used.
      QTimer::singleShot(600, quick, [quick, screenshotFile] {
        quick->grabWindow().save(screenshotFile);
        QCoreApplication::exit(1);
      });
    }
  } else {
    qCritical().noquote() << "Folvane kan niet starten:" << reason;
    QCoreApplication::exit(1);
  }
}

}  // namespace folvane::runner
