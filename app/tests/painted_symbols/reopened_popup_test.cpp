// The symbol items on Qt's software renderer (as on machines without working
// OpenGL, and offscreen): a popup holding one of them, closed and opened
// again in the same event turn many times over, as a reused dialog is when
// the user dismisses it and asks again at once. QtQuick.Shapes' software
// renderer (Qt 6.4) crashed here within a few dozen rounds when the item's
// new scene-graph node got the address of the one just freed.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <memory>

#include "support/qt_app.h"

namespace folvane::test {
namespace {

constexpr int kRounds = 200;

QByteArray popupQml(const char* item) {
  return QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import Folvane
Window {
    width: 300; height: 200; visible: true
    property int rounds: 0
    property int frames: 0
    onFrameSwapped: frames++
    Popup {
        id: popup
        %1
    }
    Timer {
        interval: 20; repeat: true; running: true
        onTriggered: {
            popup.close()
            popup.open()
            if (++rounds >= %2) stop()
        }
    }
    Component.onCompleted: popup.open()
}
)")
      .arg(QLatin1String(item))
      .arg(kRounds)
      .toUtf8();
}

TEST(ReopenedPopup, EverySymbolItemSurvivesBeingClosedAndOpenedInOneTurn) {
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  for (const char* item : {R"(Symbol { name: "warning"; color: "#E5484D" })", R"(LockSymbol { name: "lock" })",
                           R"(EnvelopeIcon { name: "done" })", R"(CommentMarker { replies: 2; selected: true })"}) {
    SCOPED_TRACE(item);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine);
    component.setData(popupQml(item), QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    EXPECT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    ASSERT_TRUE(spinUntil([&] { return window->property("rounds").toInt() >= kRounds; }, 120000));
    // The popup was drawn in between, not only opened and closed.
    EXPECT_GE(window->property("frames").toInt(), kRounds / 4);
    window.reset();
    settle();
  }
}

}  // namespace
}  // namespace folvane::test
