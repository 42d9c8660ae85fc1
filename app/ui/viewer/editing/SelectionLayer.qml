// The text selection of one page in the read tool: a mouse drag selects,
// a right click on the selection opens its menu, a left press clears it.
// The selection is drawn as translucent blue rectangles.
import QtQuick
import Folvane

Item {
    id: pageLayer

    property int page: 0
    property real pageWidth: 0
    property real pageHeight: 0
    required property ViewerState viewer
    signal menuRequested(point windowPosition)
    // A double click with the read tool (the text above edits its block).
    signal doubleClicked(real x, real y)

    // TextSelectionHighlight: the rectangles of the selection on this page.
    Repeater {
        model: pageLayer.viewer.selectionPage === pageLayer.page ? pageLayer.viewer.selectionRects : []
        Rectangle {
            required property rect modelData
            x: modelData.x * pageLayer.pageWidth
            y: modelData.y * pageLayer.pageHeight
            width: modelData.width * pageLayer.pageWidth
            height: modelData.height * pageLayer.pageHeight
            color: Qt.rgba(0.2, 0.45, 1.0, 0.28)
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: pageLayer.viewer.tool === "read"
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        preventStealing: true
        property bool dragging: false
        onPressed: mouse => {
            if (mouse.button === Qt.RightButton) {
                if (pageLayer.viewer.selectionPage === pageLayer.page)
                    pageLayer.menuRequested(pageLayer.mapToItem(null, mouse.x, mouse.y))
                return
            }
            pageLayer.viewer.clearSelection()
            pageLayer.viewer.selStart(pageLayer.page, mouse.x, mouse.y, pageLayer.pageWidth, pageLayer.pageHeight)
        }
        onDoubleClicked: mouse => {
            if (mouse.button === Qt.LeftButton) pageLayer.doubleClicked(mouse.x, mouse.y)
        }
        onPositionChanged: mouse => {
            if (pressedButtons & Qt.LeftButton)
                pageLayer.viewer.selUpdate(pageLayer.page, mouse.x, mouse.y, pageLayer.pageWidth, pageLayer.pageHeight)
        }
    }
}
