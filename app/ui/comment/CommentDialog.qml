// The comment dialog: writing a new comment, reading one, changing or
// deleting one's own. It only answers its model; the caller does the work.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    objectName: "commentDialog"
    property CommentDialogModel model: null

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: if (model && model.editable) field.forceActiveFocus()
    onClosed: if (model) model.cancel()

    function finish(action) {
        if (!model)
            return
        action()
        if (model.isClosed)
            close()
    }

    header: RowLayout {
        spacing: 12
        Item { Layout.preferredWidth: 12 }
        CommentAvatar {
            visible: dialog.model && dialog.model.hasAuthor
            Layout.topMargin: 20
            diameter: 32
            initials: dialog.model ? dialog.model.initials : "?"
            fill: dialog.model ? dialog.model.avatarColor : "grey"
        }
        Rectangle {
            visible: !dialog.model || !dialog.model.hasAuthor
            Layout.topMargin: 20
            width: 32
            height: 32
            radius: 8
            color: "#FFD130"
            Symbol { anchors.centerIn: parent; name: "comment"; size: 20; color: "#3A3000" }
        }
        ColumnLayout {
            Layout.topMargin: 20
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "commentDialogTitle"
                text: dialog.model ? dialog.model.title : ""
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "commentDialogSubtitle"
                visible: text.length > 0
                text: dialog.model ? dialog.model.subtitle : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
                font.pixelSize: 12
                color: Theme.surfaces.muted
            }
        }
    }

    ColumnLayout {
        spacing: 6
        ScrollView {
            Layout.preferredWidth: 420
            Layout.minimumHeight: 4 * 20 + 16
            Layout.maximumHeight: 10 * 20 + 16
            TextArea {
                id: field
                objectName: "commentText"
                text: dialog.model ? dialog.model.text : ""
                textFormat: TextEdit.PlainText
                readOnly: !dialog.model || !dialog.model.editable
                wrapMode: TextEdit.Wrap
                placeholderText: "Typ je opmerking…"
                onTextChanged: if (dialog.model) dialog.model.text = text
                Keys.onPressed: event => {
                    const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    const modifier = event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)
                    if (enter && modifier && dialog.model && dialog.model.editable) {
                        event.accepted = true
                        dialog.finish(() => dialog.model.save())
                    }
                }
            }
        }
        Label {
            objectName: "commentDialogHint"
            Layout.preferredWidth: 420
            text: dialog.model ? dialog.model.hintLine : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12
            color: Theme.surfaces.muted
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.preferredWidth: 16 }
        Button {
            objectName: "commentDelete"
            visible: dialog.model && dialog.model.showDelete
            flat: true
            text: "Verwijderen"
            contentItem: Row {
                spacing: 6
                Symbol { anchors.verticalCenter: parent.verticalCenter; name: "delete"; size: 18; color: "#C2416B" }
                Label { anchors.verticalCenter: parent.verticalCenter; text: "Verwijderen"; color: "#C2416B" }
            }
            onClicked: dialog.finish(() => dialog.model.remove())
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "commentCancel"
            visible: dialog.model && dialog.model.editable
            flat: true
            text: "Annuleren"
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "commentSave"
            visible: dialog.model && dialog.model.editable
            text: dialog.model ? dialog.model.mainLabel : ""
            enabled: dialog.model && dialog.model.mainEnabled
            onClicked: dialog.finish(() => dialog.model.save())
        }
        Button {
            objectName: "commentClose"
            visible: dialog.model && !dialog.model.editable
            flat: true
            text: "Sluiten"
            onClicked: dialog.close()
        }
        Item { Layout.preferredWidth: 16; Layout.bottomMargin: 16 }
    }
}
