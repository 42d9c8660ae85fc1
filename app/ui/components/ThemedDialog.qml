// A modal dialog in the application's theme: panel colour, corner radius 20,
// the theme's colours and font (popups do not take them from the screen).
// Its title is shown as the characters it holds: a title may carry a name
// from a file (a font family, a file name), which must never be read as
// markup. It is built on the template rather than the style's Dialog, whose
// own title label (read as markup) would be made beside this one. Enter on
// a focused button presses it, as Space does.
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

T.Dialog {
    id: themedDialog

    anchors.centerIn: Overlay.overlay
    modal: true
    padding: 24
    topPadding: 20

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth, implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.surfaces.panel
    Material.foreground: Theme.onSurface
    font.family: Theme.fontFamily
    font.capitalization: Font.MixedCase

    enter: Transition {
        NumberAnimation { property: "scale"; from: 0.9; to: 1.0; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; easing.type: Easing.OutCubic; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "scale"; from: 1.0; to: 0.9; easing.type: Easing.OutQuint; duration: 220 }
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; easing.type: Easing.OutCubic; duration: 150 }
    }

    // Qt's buttons take only Space; every button inside takes Enter too.
    readonly property EnterPressesButton enterPressesButton: EnterPressesButton {
        item: themedDialog.contentItem ? themedDialog.contentItem.parent : null
    }

    // Drawn plainly by the software renderer, shadows left out.
    readonly property PlainLayersInSoftware plainLayers: PlainLayersInSoftware {
        target: themedDialog.contentItem ? themedDialog.contentItem.parent : null
    }
    onAboutToShow: plainLayers.apply()

    background: Rectangle {
        radius: 20
        color: Theme.surfaces.panel
    }

    header: Label {
        objectName: "dialogTitle"
        text: themedDialog.title
        visible: themedDialog.title !== ""
        textFormat: Text.PlainText
        elide: Label.ElideRight
        padding: 24
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 16
    }

    // The standard buttons, where a dialog asks for them.
    footer: DialogButtonBox {
        visible: count > 0
    }

    T.Overlay.modal: Rectangle {
        color: themedDialog.Material.backgroundDimColor
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    T.Overlay.modeless: Rectangle {
        color: themedDialog.Material.backgroundDimColor
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
