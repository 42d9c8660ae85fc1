// The card of recent files: one row per file, a divider between two rows
// that starts under the texts.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Rectangle {
    id: card

    property alias model: rows.model
    signal open(string path)
    signal remove(string path)

    implicitHeight: column.implicitHeight + 2
    radius: 16
    color: Theme.surfaces.panel
    clip: true

    Column {
        id: column
        x: 1
        y: 1
        width: card.width - 2
        Repeater {
            id: rows
            delegate: Column {
                id: row
                required property int index
                required property string path
                required property string name
                required property string folder
                required property string when
                required property string pages
                width: column.width
                Rectangle {
                    visible: row.index > 0
                    x: 68
                    width: parent.width - 68
                    height: 1
                    color: Theme.surfaces.border
                }
                RecentTile {
                    width: parent.width
                    name: row.name
                    folder: row.folder
                    when: row.when
                    pages: row.pages
                    onOpen: card.open(row.path)
                    onRemove: card.remove(row.path)
                }
            }
        }
    }

    // The border on top of the rows.
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: "transparent"
        border.width: 1
        border.color: Theme.surfaces.border
    }
}
