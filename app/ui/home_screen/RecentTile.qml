// One recent file: badge, name and folder, when it was opened and its page
// count, and a remove button that only the hovered row offers.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: tile

    required property string name
    required property string folder
    required property string when
    required property string pages
    readonly property bool hovered: hover.hovered
    signal open
    signal remove

    implicitHeight: 64

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tile.open()
    }

    Rectangle {
        anchors.fill: parent
        color: tile.hovered ? Theme.withAlpha(Theme.surfaces.background, 0.6) : "transparent"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 10
        spacing: 16

        PdfBadge {}

        Column {
            Layout.fillWidth: true
            spacing: 3
            Label {
                width: parent.width
                text: tile.name
                textFormat: Text.PlainText
                font.pointSize: 14.5 * 0.75
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.onSurface
            }
            Label {
                width: parent.width
                text: tile.folder
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.surfaces.muted
            }
        }

        Column {
            spacing: 3
            Label {
                anchors.right: parent.right
                text: tile.when
                textFormat: Text.PlainText
                font.pointSize: 12.5 * 0.75
                color: Theme.surfaces.muted
            }
            Label {
                anchors.right: parent.right
                visible: tile.pages !== ""
                text: tile.pages
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.surfaces.muted
            }
        }

        ToolButton {
            objectName: "removeButton"
            implicitWidth: 34
            implicitHeight: 34
            enabled: tile.hovered
            opacity: tile.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 160 } }
            ToolTip.visible: hovered
            ToolTip.delay: 450
            ToolTip.text: "Uit lijst verwijderen"
            contentItem: Symbol {
                name: "close"
                size: 18
                color: Theme.surfaces.muted
            }
            onClicked: tile.remove()
        }
    }
}
