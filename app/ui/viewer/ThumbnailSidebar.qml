// The column of small page images at the left of the viewer. It marks the
// current page, follows it as the document scrolls, and moves the document to
// a page when its thumbnail is clicked. Only thumbnails near the view are
// asked of the thumbnail renderer.
import QtQuick
import QtQuick.Controls.Material
import Folvane

Rectangle {
    id: sidebar

    required property ThumbnailColumnModel thumbnails
    required property var renderer
    required property int currentPage
    signal pageChosen(int page)

    implicitWidth: thumbnails.columnWidth
    color: Theme.surfaces.panel

    function report() {
        if (list.height > 0)
            thumbnails.onView(list.contentY, list.height)
    }
    // Follows from where the column is now: a glide still under way towards
    // a page passed on the way (a zoom, a jump) gives way.
    function followCurrent() {
        follow.stop()
        report()
        thumbnails.follow(currentPage)
    }
    onCurrentPageChanged: followCurrent()
    // A new page order brings a new column: it learns its view at once (its
    // thumbnails are asked for without a scroll) and shows the current page.
    onThumbnailsChanged: followCurrent()

    // After the first frame: follow the current page, then tell the renderer.
    Connections {
        id: firstFrame
        target: sidebar.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            sidebar.report()
            sidebar.thumbnails.follow(sidebar.currentPage)
            sidebar.report()
        }
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.surfaces.border
    }

    Flickable {
        id: list
        objectName: "thumbnailColumn"
        anchors.fill: parent
        anchors.rightMargin: 1
        contentHeight: sidebar.thumbnails.totalHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onContentYChanged: sidebar.report()
        onHeightChanged: sidebar.report()

        ScrollBar.vertical: ScrollBar {}

        Repeater {
            model: sidebar.thumbnails.rows
            Thumb {
                required property int row
                required property real rowTop
                required property real extent
                y: rowTop
                width: list.width
                height: extent
                page: row
                thumbWidth: sidebar.thumbnails.thumbWidth
                thumbHeight: extent - 44
                renderer: sidebar.renderer
                current: row === sidebar.currentPage
                onTapped: sidebar.pageChosen(row)
            }
        }
    }

    NumberAnimation {
        id: follow
        target: list
        property: "contentY"
        duration: 260
        easing.type: Easing.OutCubic
    }

    Connections {
        target: sidebar.thumbnails
        function onGlideRequested(offset) {
            follow.stop()
            follow.from = list.contentY
            follow.to = offset
            follow.start()
        }
    }
}
