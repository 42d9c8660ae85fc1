// "Documenteigenschappen": shows and edits the document information of the
// open document; the dates are only shown. A protected document is shown
// read-only. Its state (a MetadataDialogState) decides everything; a click
// outside closes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    required property QtObject metaState

    objectName: "metadataDialog"
    title: "Documenteigenschappen"
    width: Math.min(520, Overlay.overlay ? Overlay.overlay.width - 48 : 520)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        if (metaState.editable)
            fieldRepeater.itemAt(0).field.forceActiveFocus()
        else
            content.forceActiveFocus()
    }
    onClosed: metaState.close()

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        context: Qt.WindowShortcut
        enabled: dialog.visible
        onActivated: dialog.metaState.apply()
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 10
        focus: true

        Label {
            objectName: "metadata-note"
            Layout.fillWidth: true
            text: dialog.metaState.editable ? "Wijzigingen worden bewaard als je het document opslaat."
                                            : "Dit document is beveiligd; de eigenschappen zijn alleen te bekijken."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
        }
        // Each field with its label above it, whether it holds a value or not.
        Repeater {
            id: fieldRepeater
            model: dialog.metaState.fields
            ColumnLayout {
                required property var modelData
                required property int index
                readonly property alias field: field
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "metadata-label-" + index
                    text: modelData.label
                    textFormat: Text.PlainText
                    color: Theme.surfaces.muted
                    font.pixelSize: 12
                }
                TextArea {
                    id: field
                    objectName: "metadata-field-" + index
                    Layout.fillWidth: true
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    readOnly: !dialog.metaState.editable || dialog.metaState.busy
                    enabled: dialog.metaState.editable
                    text: dialog.metaState.loadedText(index)
                    PlainToolTip {
                        visible: modelData.hint !== "" && field.activeFocus
                        text: modelData.hint
                    }
                    Layout.preferredHeight: modelData.lines > 1 ? implicitHeight + 24 : implicitHeight
                    onTextChanged: dialog.metaState.setText(index, text)
                    Keys.onPressed: event => {
                        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                        if (!enter)
                            return
                        if (event.modifiers & Qt.ControlModifier) {
                            event.accepted = true
                            dialog.metaState.apply()
                            return
                        }
                        if (modelData.lines > 1)
                            return
                        event.accepted = true
                        if (index === fieldRepeater.count - 1)
                            dialog.metaState.apply()
                        else
                            fieldRepeater.itemAt(index + 1).field.forceActiveFocus()
                    }
                }
            }
        }
        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            Label {
                Layout.preferredWidth: 110
                text: "Gemaakt op"
                color: Theme.surfaces.muted
            }
            TextEdit {
                objectName: "metadata-created"
                Layout.fillWidth: true
                text: dialog.metaState.created
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Theme.onSurface
                font.family: Theme.fontFamily
            }
            Label {
                Layout.preferredWidth: 110
                text: "Gewijzigd op"
                color: Theme.surfaces.muted
            }
            TextEdit {
                objectName: "metadata-modified"
                Layout.fillWidth: true
                text: dialog.metaState.modified
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Theme.onSurface
                font.family: Theme.fontFamily
            }
        }
        Label {
            objectName: "metadata-error"
            Layout.fillWidth: true
            visible: dialog.metaState.errorText !== ""
            text: dialog.metaState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "metadata-cancel"
            text: dialog.metaState.editable ? "Annuleren" : "Sluiten"
            flat: true
            enabled: !dialog.metaState.busy
            onClicked: dialog.metaState.cancel()
        }
        Button {
            objectName: "metadata-apply"
            visible: dialog.metaState.editable
            text: "Toepassen"
            highlighted: true
            enabled: !dialog.metaState.busy
            onClicked: dialog.metaState.apply()
        }
    }
}
