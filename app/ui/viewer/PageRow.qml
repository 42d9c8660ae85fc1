// One row of the page column: the page's pile of layers, placed where the
// layout puts the page inside its row. The picture lies at the bottom; the
// layers of the review and editing tools lie above it, each covering the
// page. A layer is a component whose root has `page` (the page index) and
// `pageWidth`/`pageHeight` (the drawn size); it fills the page.
import QtQuick

Item {
    id: row

    required property int page
    required property real pageX
    required property real pageY
    required property real pageWidth
    required property real pageHeight
    required property var renderer
    required property bool pinching
    property list<Component> layers

    Item {
        id: pile
        x: row.pageX
        y: row.pageY
        width: row.pageWidth
        height: row.pageHeight

        PageTile {
            anchors.fill: parent
            renderer: row.renderer
            page: row.page
            request: !row.pinching
            imageName: "pageImage-" + row.page
        }

        Item {
            anchors.fill: parent
            clip: true

            Repeater {
                model: row.layers
                Loader {
                    required property var modelData
                    anchors.fill: parent
                    sourceComponent: modelData
                    onLoaded: {
                        item.page = Qt.binding(() => row.page)
                        item.pageWidth = Qt.binding(() => row.pageWidth)
                        item.pageHeight = Qt.binding(() => row.pageHeight)
                    }
                }
            }
        }
    }
}
