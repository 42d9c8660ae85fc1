// A dialog drawn by Qt Quick's software renderer, as the program draws where
// OpenGL runs on the processor (no graphics card, a virtual machine, a
// remote display): its filled button shows its face in the theme's colour,
// not the button's white text alone on the dialog.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <memory>

#include "core/theme/theme.h"
#include "support/button_face.h"
#include "support/qt_app.h"

namespace folvane::test {
namespace {

// A window with `popup` (its id `popup`) open.
QByteArray windowWith(const char* popup) {
  return QStringLiteral(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane
Window {
    width: 520; height: 360; visible: true
    property alias popup: popup
    %1
}
)")
      .arg(QLatin1String(popup))
      .toUtf8();
}

// The program's dialog, and a popup of its own that asks for plain layers
// (as the signing field editor does).
constexpr const char* kPopups[] = {
    R"(ThemedDialog {
        id: popup
        title: "Opslaan?"
        Label { text: "Het bestand is gewijzigd." }
        footer: DialogButtonBox {
            Button { text: "Annuleren"; flat: true }
            Button { objectName: "filled"; text: "Opslaan als kopie…"; highlighted: true }
        }
    })",
    R"(Popup {
        id: popup
        readonly property PlainLayersInSoftware plainLayers: PlainLayersInSoftware {
            target: popup.contentItem ? popup.contentItem.parent : null
        }
        onAboutToShow: plainLayers.apply()
        Material.accent: Theme.secondary
        Button { objectName: "filled"; text: "Klaar"; highlighted: true }
    })",
};

TEST(SoftwareDialogs, AFilledButtonShowsItsFace) {
  QQuickStyle::setStyle(QStringLiteral("Material"));
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  for (const char* popup : kPopups) {
    SCOPED_TRACE(popup);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(FOLVANE_DIST_DIR "/data"));
    QQmlComponent component(&engine);
    component.setData(windowWith(popup), QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    ASSERT_EQ(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    QObject* shown = window->property("popup").value<QObject*>();
    ASSERT_NE(shown, nullptr);
    QMetaObject::invokeMethod(shown, "open");
    ASSERT_TRUE(spinUntil([&] { return shown->property("opened").toBool(); }, 5000));
    QTest::qWait(100);
    auto* filled = window->findChild<QQuickItem*>(QStringLiteral("filled"));
    ASSERT_NE(filled, nullptr);
    expectFilledWith(window->grabWindow(), filled, app::Theme::instance().secondary());
    window.reset();
    settle();
  }
}

}  // namespace
}  // namespace folvane::test
