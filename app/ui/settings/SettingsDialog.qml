// "Instellingen": the entry to the program's updates and the choice of the
// program icon, which the desktop program applies to the window and the
// desktop entries. While an icon switch runs the dialog cannot be closed.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    property QtObject updates: AppUpdates
    property alias settingsState: settingsState

    objectName: "settingsDialog"
    title: "Instellingen"
    width: Math.min(480, Overlay.overlay ? Overlay.overlay.width - 48 : 480)
    closePolicy: settingsState.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onClosed: settingsState.close()

    SettingsDialogState {
        id: settingsState
    }

    ColumnLayout {
        width: parent.width
        spacing: 12

        UpdateButton {
            Layout.alignment: Qt.AlignLeft
            updates: dialog.updates
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.surfaces.border
        }
        Label {
            text: "App-icoon"
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: "Kies het appicoon. Je keuze wordt direct toegepast en bewaard. Het losse PDF-logo in de app blijft hetzelfde."
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
        }
        Repeater {
            model: settingsState.settings ? settingsState.settings.variants : []
            Rectangle {
                id: row
                required property var modelData
                readonly property bool isCurrent: settingsState.settings.variant === modelData.variant

                objectName: "settings-icon-" + modelData.name
                Layout.fillWidth: true
                implicitHeight: 72
                radius: 12
                color: isCurrent ? Qt.rgba(0x6B / 255, 0xE4 / 255, 0xBF / 255, 0.15) : "transparent"
                border.width: 1
                border.color: isCurrent ? "#1F9E7A" : Theme.surfaces.border
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: isCurrent
                Accessible.selected: isCurrent

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    spacing: 12
                    Image {
                        objectName: "settings-picture-" + row.modelData.name
                        Layout.preferredWidth: 48
                        Layout.preferredHeight: 48
                        source: "qrc:/Folvane/" + row.modelData.picture
                        sourceSize: Qt.size(96, 96)
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            text: row.modelData.label
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.description
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Theme.surfaces.muted
                            font.pixelSize: 12
                        }
                    }
                    Symbol {
                        objectName: "settings-mark-" + row.modelData.name
                        name: row.isCurrent ? "check_circle" : "circle_outline"
                        size: 22
                        color: row.isCurrent ? "#1F9E7A" : Theme.surfaces.muted
                    }
                }
                HoverHandler {
                    cursorShape: settingsState.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
                }
                TapHandler {
                    enabled: !settingsState.busy
                    onTapped: settingsState.select(row.modelData.variant)
                }
            }
        }
        ProgressBar {
            objectName: "settings-progress"
            Layout.fillWidth: true
            visible: settingsState.busy
            indeterminate: true
            Accessible.name: "Logo wijzigen"
        }
        Label {
            objectName: "settings-error"
            Layout.fillWidth: true
            visible: settingsState.errorText !== ""
            text: settingsState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "settings-close"
            text: "Sluiten"
            flat: true
            enabled: !settingsState.busy
            onClicked: dialog.close()
        }
    }
}
