// One certificate of the certificate dialog: its icon, its name in bold and
// below it who issued it and until when it is valid, or why it cannot sign.
// The selected tile is outlined and lightly filled in the primary colour with
// a check mark; an unusable one is muted and cannot be chosen.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

Rectangle {
    id: tile

    required property int index
    required property var modelData
    property bool busy: false
    signal chosen(int index)

    readonly property bool usable: modelData.usable
    readonly property bool selected: modelData.selected

    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: selected ? Theme.withAlpha(Theme.primary, 0.08) : "transparent"
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.primary : Theme.surfaces.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 12
        Symbol {
            name: "certificate"
            color: tile.usable ? Theme.onSurface : Theme.surfaces.muted
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "tileName"
                Layout.fillWidth: true
                text: tile.modelData.displayName
                textFormat: Text.PlainText
                font.bold: true
                elide: Text.ElideRight
                color: tile.usable ? Theme.onSurface : Theme.surfaces.muted
            }
            Label {
                objectName: "tileDetail"
                Layout.fillWidth: true
                text: tile.modelData.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.surfaces.muted
            }
        }
        Symbol {
            objectName: "tileCheck"
            visible: tile.selected
            name: "check"
            size: 20
            color: Theme.primary
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: tile.usable && !tile.busy
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: tile.chosen(tile.index)
    }
}
