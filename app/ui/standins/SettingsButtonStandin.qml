// Stands in for the settings button until the settings dialog is part of the
// program: it offers the one setting that exists already, the program icon.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ToolButton {
    id: button

    ToolTip.visible: hovered
    ToolTip.delay: 450
    ToolTip.text: "Instellingen"
    contentItem: Symbol {
        name: "tune"
        size: 20
        color: Theme.onSurface
    }
    onClicked: settings.open()

    // The settings dialog, also from a menu.
    function showSettings() {
        settings.open()
    }

    ThemedDialog {
        id: settings
        width: Math.min(460, Overlay.overlay ? Overlay.overlay.width - 48 : 460)
        title: "Instellingen"
        standardButtons: Dialog.Close

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            Label {
                text: "App-icoon"
                font.weight: Font.DemiBold
            }
            Repeater {
                model: AppIconSettings.variants
                RadioDelegate {
                    required property var modelData
                    Layout.fillWidth: true
                    text: modelData.label + " — " + modelData.description
                    checked: AppIconSettings.variant === modelData.variant
                    enabled: !AppIconSettings.busy
                    onClicked: AppIconSettings.choose(modelData.variant)
                }
            }
            Label {
                id: failure
                Layout.fillWidth: true
                visible: text !== ""
                textFormat: Text.PlainText
                color: Material.color(Material.Red)
                wrapMode: Text.Wrap
            }
        }

        Connections {
            target: AppIconSettings
            function onSelectFailed(message) { failure.text = message }
            function onVariantChanged() { failure.text = "" }
        }
    }
}
