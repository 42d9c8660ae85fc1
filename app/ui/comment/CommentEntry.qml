// One comment inside a thread card: avatar, author, date, the text, and for
// one's own comments the actions to change or delete it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

ColumnLayout {
    id: entry

    required property var entryData
    property real avatarSize: 30
    property bool actionsVisible
    property int maxLines: 0  // 0: unlimited
    property bool resolvedChip

    signal editRequested(string key)
    signal removeRequested(string key)

    spacing: 4

    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        CommentAvatar {
            diameter: entry.avatarSize
            initials: entry.entryData.initials
            fill: entry.entryData.color
        }
        // A long name gives way; the date is always shown whole.
        Label {
            objectName: "commentAuthor"
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: entry.entryData.author
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Label {
            visible: entry.entryData.date.length > 0
            textFormat: Text.PlainText
            text: entry.entryData.date
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
        Item { Layout.fillWidth: true }
        Rectangle {
            visible: entry.resolvedChip
            radius: 8
            color: Qt.rgba(0.18, 0.64, 0.42, 0.15)
            implicitWidth: chipRow.implicitWidth + 10
            implicitHeight: 18
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 2
                Symbol { name: "check"; size: 12; color: "#2FA36B" }
                Label { text: "Opgelost"; font.pixelSize: 10; color: "#2FA36B" }
            }
        }
        // Only while they are offered: hidden, they leave their room to the
        // name.
        Row {
            objectName: "commentActions"
            visible: entry.entryData.mine && entry.actionsVisible
            ToolButton {
                width: 26; height: 26
                ToolTip.visible: hovered
                ToolTip.text: "Wijzigen"
                contentItem: Symbol { name: "edit"; size: 14; color: Theme.surfaces.muted }
                onClicked: entry.editRequested(entry.entryData.key)
            }
            ToolButton {
                id: deleteButton
                width: 26; height: 26
                PlainToolTip {
                    visible: deleteButton.hovered
                    text: entry.entryData.deleteLabel
                }
                contentItem: Symbol { name: "delete"; size: 14; color: Theme.surfaces.muted }
                onClicked: entry.removeRequested(entry.entryData.key)
            }
        }
    }
    Label {
        Layout.fillWidth: true
        Layout.leftMargin: entry.avatarSize + 8
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: entry.maxLines > 0 ? entry.maxLines : 100000
        text: entry.entryData.text.length > 0 ? entry.entryData.text : "Lege opmerking"
        font.italic: entry.entryData.text.length === 0
        color: entry.entryData.text.length === 0 ? Theme.surfaces.muted : palette.text
        font.pixelSize: 13
    }
}
