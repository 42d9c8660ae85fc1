// One thread in the comment panel: its root, its replies or their summary,
// who resolved it, and for the selected card the reply field and the
// resolve or reopen button.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

Rectangle {
    id: card

    required property var cardData
    required property CommentPanelModel panel
    readonly property string key: cardData.key
    readonly property bool selected: panel.selectedKey === key
    readonly property bool sending: panel.sendingKeys.indexOf(key) >= 0
    readonly property bool showActions: hover.hovered || selected

    objectName: "commentCard-" + key
    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Theme.surfaces.panel
    border.color: selected ? "#1F9E7A" : Theme.surfaces.border
    border.width: selected ? 2 : 1
    opacity: cardData.resolved && !selected && !hover.hovered ? 0.62 : 1

    HoverHandler { id: hover }
    TapHandler { onTapped: card.panel.select(card.key) }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        spacing: 8

        CommentEntry {
            Layout.fillWidth: true
            entryData: card.cardData.root
            avatarSize: 30
            actionsVisible: card.showActions
            maxLines: card.selected ? 0 : (card.cardData.resolved ? 2 : 4)
            resolvedChip: card.cardData.resolved
            onEditRequested: key => card.panel.edit(key)
            onRemoveRequested: key => card.panel.remove(key)
        }
        Label {
            visible: card.cardData.atMarkup
            text: "Bij een markering"
            font.pixelSize: 11
            color: Theme.surfaces.muted
        }
        RowLayout {
            visible: card.cardData.replies.length > 0 && (card.selected || card.cardData.replies.length < 3)
            Layout.fillWidth: true
            Layout.leftMargin: 14
            spacing: 10
            Rectangle { width: 2; Layout.fillHeight: true; color: Theme.surfaces.border }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: card.cardData.replies
                    CommentEntry {
                        required property var modelData
                        Layout.fillWidth: true
                        entryData: modelData
                        avatarSize: 22
                        actionsVisible: card.showActions
                        onEditRequested: key => card.panel.edit(key)
                        onRemoveRequested: key => card.panel.remove(key)
                    }
                }
            }
        }
        Label {
            visible: card.cardData.replySummary.length > 0 && !card.selected
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: card.cardData.replySummary
            font.pixelSize: 12
            color: Theme.surfaces.muted
        }
        Label {
            objectName: "resolvedBy"
            visible: card.cardData.resolved
            Layout.fillWidth: true
            textFormat: Text.PlainText
            elide: Text.ElideRight
            text: card.cardData.resolvedBy
            font.pixelSize: 12
            color: "#2FA36B"
        }

        // The footer of the selected card.
        RowLayout {
            visible: card.selected
            Layout.fillWidth: true
            spacing: 6
            ScrollView {
                Layout.fillWidth: true
                Layout.maximumHeight: 5 * 18 + 16
                TextArea {
                    id: replyField
                    objectName: "replyField"
                    textFormat: TextEdit.PlainText
                    wrapMode: TextEdit.Wrap
                    placeholderText: "Reageer…"
                    Component.onCompleted: text = card.panel.draft(card.key)
                    onTextChanged: card.panel.setDraft(card.key, text)
                    Keys.onPressed: event => {
                        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                            if (event.modifiers & Qt.ShiftModifier)
                                return
                            event.accepted = true
                            card.panel.send(card.key)
                        }
                    }
                }
            }
            ToolButton {
                objectName: "replySend"
                enabled: !card.sending && replyField.text.trim().length > 0
                ToolTip.visible: hovered
                ToolTip.text: "Versturen (Enter)"
                contentItem: Item {
                    implicitWidth: 20
                    implicitHeight: 20
                    Symbol { anchors.centerIn: parent; visible: !card.sending; name: "send"; size: 18; color: "#1F9E7A" }
                    BusyIndicator { anchors.fill: parent; visible: card.sending; running: visible }
                }
                onClicked: card.panel.send(card.key)
            }
        }
        Connections {
            target: card.panel
            // A written reply empties the field; after a failure the text stays.
            function onSendingChanged() {
                if (!card.sending && card.panel.draft(card.key).length === 0)
                    replyField.text = ""
            }
        }
        Button {
            visible: card.selected
            flat: true
            text: card.cardData.resolved ? "Heropenen" : "Markeer als opgelost"
            onClicked: card.panel.resolve(card.key, !card.cardData.resolved)
        }
    }
}
