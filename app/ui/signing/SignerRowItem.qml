// One recipient row of the send-for-signing dialog: the order handle (its
// number, draggable only in sequential mode) or a person icon, name, e-mail
// address, role and a remove button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

RowLayout {
    id: rowItem

    required property QtObject sendState
    required property QtObject row
    required property int position
    required property int rowCount
    readonly property bool busy: sendState.busy
    readonly property int revision: sendState.revision

    objectName: "signer-row-" + position
    spacing: 8

    Item {
        id: handle
        objectName: "signer-handle-" + rowItem.position
        Layout.preferredWidth: 28
        Layout.preferredHeight: 40
        Layout.alignment: Qt.AlignTop
        Label {
            anchors.centerIn: parent
            visible: rowItem.sendState.sequential
            text: (rowItem.position + 1) + "."
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            color: Theme.surfaces.muted
        }
        Symbol {
            anchors.centerIn: parent
            visible: !rowItem.sendState.sequential
            name: "person"
            size: 20
            color: Theme.surfaces.muted
        }
        // Dragging the number moves the row: one row height per step.
        DragHandler {
            id: drag
            property real moved: 0
            enabled: rowItem.sendState.sequential && !rowItem.busy
            target: null
            xAxis.enabled: false
            onTranslationChanged: if (active) moved = translation.y
            onActiveChanged: {
                if (active) {
                    moved = 0
                    return
                }
                const steps = Math.round(moved / (rowItem.height + 4))
                const to = Math.max(0, Math.min(rowItem.rowCount - 1, rowItem.position + steps))
                if (to !== rowItem.position) rowItem.sendState.move(rowItem.position, to)
            }
        }
        HoverHandler {
            enabled: drag.enabled
            cursorShape: Qt.SizeVerCursor
        }
    }
    LabeledField {
        id: nameField
        objectName: "signer-name-" + rowItem.position
        Layout.fillWidth: true
        Layout.preferredWidth: 4
        Layout.alignment: Qt.AlignTop
        label: "Naam"
        text: rowItem.row.name
        error: rowItem.revision >= 0 ? rowItem.sendState.nameError(rowItem.position) : ""
        enabled: !rowItem.busy
        onEdited: value => rowItem.row.name = value
        onNext: emailField.input.forceActiveFocus()
        Component.onCompleted: {
            if (rowItem.position === rowItem.rowCount - 1 && rowItem.rowCount > 1) input.forceActiveFocus()
        }
    }
    LabeledField {
        id: emailField
        objectName: "signer-email-" + rowItem.position
        Layout.fillWidth: true
        Layout.preferredWidth: 5
        Layout.alignment: Qt.AlignTop
        label: "E-mailadres"
        text: rowItem.row.email
        error: rowItem.revision >= 0 ? rowItem.sendState.emailError(rowItem.position) : ""
        inputHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        enabled: !rowItem.busy
        onEdited: value => rowItem.row.email = value
        onNext: nextItemInFocusChain(true).forceActiveFocus()
    }
    ComboBox {
        objectName: "signer-role-" + rowItem.position
        Layout.preferredWidth: 140
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 14
        model: ["Tekent", "Krijgt kopie"]
        currentIndex: rowItem.row.role
        enabled: !rowItem.busy
        onActivated: index => rowItem.sendState.setRole(rowItem.position, index)
    }
    ToolButton {
        objectName: "signer-remove-" + rowItem.position
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 14
        enabled: !rowItem.busy && rowItem.rowCount > 1
        onClicked: rowItem.sendState.remove(rowItem.position)
        ToolTip.visible: hovered
        ToolTip.text: "Verwijderen"
        contentItem: Symbol {
            name: "close"
            size: 18
            color: Theme.surfaces.muted
        }
    }
}
