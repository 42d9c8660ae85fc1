// The text selection of one page in the read tool: a mouse drag selects,
// a right click on the selection opens its menu, a left press clears it.
// The selection is drawn as translucent blue rectangles.
import QtQuick
import Folvane

Item {
    id: layer

    property int page: 0
    property real pageWidth: 0
    property real pageHeight: 0
    required property ViewerState viewer
    signal menuRequested(point windowPosition)

    // TextSelectionHighlight: the rectangles of the selection on this page.
    Repeater {
        model: layer.viewer.selectionPage === layer.page ? layer.viewer.selectionRects : []
        Rectangle {
            required property rect modelData
            x: modelData.x * layer.pageWidth
            y: modelData.y * layer.pageHeight
            width: modelData.width * layer.pageWidth
            height: modelData.height * layer.pageHeight
            color: Qt.rgba(0.2, 0.45, 1.0, 0.28)
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: layer.viewer.tool === "read"
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: true
        property bool dragging: false
        onPressed: mouse => {
            if (mouse.button === Qt.RightButton) {
                if (layer.viewer.selectionPage === layer.page)
                    layer.menuRequested(layer.mapToItem(null, mouse.x, mouse.y))
                return
            }
            layer.viewer.clearSelection()
            layer.viewer.selStart(layer.page, mouse.x, mouse.y, layer.pageWidth, layer.pageHeight)
        }
        onPositionChanged: mouse => {
            if (pressedButtons & Qt.LeftButton)
                layer.viewer.selUpdate(layer.page, mouse.x, mouse.y, layer.pageWidth, layer.pageHeight)
        }
    }
}
