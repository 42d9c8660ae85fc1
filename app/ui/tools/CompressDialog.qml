// "PDF verkleinen": makes a smaller copy of the open document and offers to
// save it under a new name. Its state (a CompressDialogState) decides
// everything; a click outside closes it, also while it works.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    required property QtObject compressState

    objectName: "compressDialog"
    title: "PDF verkleinen"
    width: Math.min(480, Overlay.overlay ? Overlay.overlay.width - 48 : 480)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: compressState.close()

    Connections {
        target: dialog.compressState
        function onDone() { dialog.close() }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Maakt een kleinere kopie, bijvoorbeeld om te mailen. Het geopende document blijft zoals het is."
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
        }
        Repeater {
            model: dialog.compressState.levels
            RadioDelegate {
                id: option
                required property var modelData
                objectName: "compress-level-" + modelData.value
                Layout.fillWidth: true
                enabled: !dialog.compressState.busy
                checked: dialog.compressState.level === modelData.value
                onClicked: dialog.compressState.level = modelData.value
                contentItem: Column {
                    leftPadding: option.indicator ? option.indicator.width + option.spacing : 0
                    spacing: 2
                    Label {
                        text: option.modelData.label
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                    }
                    Label {
                        width: parent.width - parent.leftPadding
                        text: option.modelData.description
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.surfaces.muted
                        font.pixelSize: 12
                    }
                }
                // At the left, beside the label and its description.
                indicator: RadioIndicator {
                    control: option
                    x: option.leftPadding
                    y: option.topPadding + (option.availableHeight - height) / 2
                }
            }
        }
        ProgressBar {
            objectName: "compress-progress"
            Layout.fillWidth: true
            visible: dialog.compressState.busy && !dialog.compressState.hasResult
            indeterminate: true
        }
        Rectangle {
            Layout.fillWidth: true
            visible: dialog.compressState.hasResult
            implicitHeight: resultLine.implicitHeight + 24
            radius: 10
            color: "transparent"
            border.color: Theme.surfaces.border
            Label {
                id: resultLine
                objectName: "compress-result"
                anchors.fill: parent
                anchors.margins: 12
                text: dialog.compressState.resultText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
        Label {
            objectName: "compress-error"
            Layout.fillWidth: true
            visible: dialog.compressState.errorText !== ""
            text: dialog.compressState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "compress-close"
            text: "Sluiten"
            flat: true
            enabled: !dialog.compressState.busy
            onClicked: dialog.close()
        }
        // One place for the dialog's action: "Verkleinen", then, once a
        // smaller copy is made, "Opslaan als…" (a hidden button would keep
        // its room in the box).
        Button {
            readonly property bool saves: dialog.compressState.smaller
            objectName: saves ? "compress-save" : "compress-run"
            text: saves ? "Opslaan als…" : "Verkleinen"
            highlighted: true
            enabled: saves ? dialog.compressState.canSave : dialog.compressState.canRun
            onClicked: saves ? dialog.compressState.save() : dialog.compressState.run()
        }
    }
}
