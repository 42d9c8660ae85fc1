// The page area: a column of pages that scrolls vertically and, when the
// pages are wider than the area, horizontally. Only the rows near the view
// exist; their heights are known before any is built, so the column can jump
// anywhere in a long document at once. Control+wheel and pinches zoom about
// the pointer or the pinch centre; while a pinch runs the shown pages are
// scaled as they are, and new pictures are asked for once it ends.
import QtQuick
import QtQuick.Controls.Material
import Folvane

Item {
    id: area

    required property PageCanvasModel canvas
    required property var renderer
    property list<Component> pageLayers
    readonly property alias flickable: column

    clip: true

    // The size is reported once the layout of this round has settled, so the
    // start zoom is chosen for the area's real size.
    function report() {
        if (width > 0 && height > 0)
            canvas.onViewport(width, height)
    }
    onWidthChanged: Qt.callLater(report)
    onHeightChanged: Qt.callLater(report)
    Component.onCompleted: Qt.callLater(report)

    PageGestureArea {
        anchors.fill: parent
        canvas: area.canvas

        Item {
            id: scaled
            anchors.fill: parent
            transform: Scale {
                origin.x: area.canvas.pinchFocal.x
                origin.y: area.canvas.pinchFocal.y
                xScale: area.canvas.pinchScale
                yScale: area.canvas.pinchScale
            }

            Flickable {
                id: column
                objectName: "pageColumn"
                anchors.fill: parent
                contentWidth: area.canvas.contentWidth
                contentHeight: area.canvas.totalHeight
                interactive: area.canvas.scrollEnabled
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.AutoFlickIfNeeded
                pixelAligned: true

                onContentYChanged: area.canvas.onScroll(contentY, contentX)
                onContentXChanged: area.canvas.onScroll(contentY, contentX)

                ScrollBar.vertical: ScrollBar {
                    policy: column.contentHeight > column.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                }
                ScrollBar.horizontal: ScrollBar {
                    policy: column.contentWidth > column.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                }

                Repeater {
                    model: area.canvas.rows
                    PageRow {
                        required property int row
                        required property real rowTop
                        required property real extent
                        y: rowTop
                        width: area.canvas.contentWidth
                        height: extent
                        page: row
                        renderer: area.renderer
                        pinching: area.canvas.pinching
                        layers: area.pageLayers
                    }
                }
            }
        }
    }

    NumberAnimation {
        id: glide
        target: column
        property: "contentY"
    }

    NumberAnimation {
        id: sideGlide
        target: column
        property: "contentX"
        easing.type: Easing.OutCubic
    }

    Connections {
        target: area.canvas
        function onSideGlideRequested(horizontal, durationMs) {
            sideGlide.stop()
            sideGlide.from = column.contentX
            sideGlide.to = horizontal
            sideGlide.duration = durationMs
            sideGlide.start()
        }
        function onJumpRequested(vertical, horizontal) {
            glide.stop()
            column.contentY = vertical
            column.contentX = horizontal
        }
        function onGlideRequested(vertical, durationMs, cubic) {
            glide.stop()
            glide.from = column.contentY
            glide.to = vertical
            glide.duration = durationMs
            glide.easing.type = cubic ? Easing.OutCubic : Easing.OutQuad
            glide.start()
        }
    }
}
