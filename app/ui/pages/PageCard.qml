// One card of the page order dialog: the page's thumbnail in a rounded frame
// (green border when selected, a larger shadow when lifted), and below it the
// position and, once the page has moved, where it was. A ghost is the place
// a dragged card came from.
import QtQuick
import QtQuick.Controls.Material
import Folvane

Item {
    id: card

    property var renderer
    property int page: 0
    property int position: 0
    // Width over height of the page.
    property real aspect: 0.707
    // The thumbnail's width in device pixels.
    property real pixelWidth: 128
    property bool selected: false
    property bool ghost: false
    property bool lifted: false
    // The dialog's font; the labels are plain texts in its colours (many
    // cards are made at once, and a text costs less than a control).
    property font font

    opacity: ghost ? 0.3 : 1

    onPixelWidthChanged: requestPicture()
    onPageChanged: requestPicture()
    Component.onCompleted: requestPicture()
    function requestPicture() {
        if (card.renderer && card.pixelWidth > 0)
            card.renderer.request(card.page, card.pixelWidth)
    }

    Rectangle {
        id: frame
        readonly property real room: card.height - label.height - 6
        width: parent.width
        height: room
        radius: 8
        color: "transparent"
        border.width: 2.5
        border.color: card.selected ? "#1F9E7A" : "transparent"

        PageShadow {
            anchors.fill: sheet
            anchors.topMargin: card.lifted ? 6 : 1
            anchors.bottomMargin: card.lifted ? -6 : -1
            radius: 2
        }
        Rectangle {
            id: sheet
            readonly property real maxWidth: frame.width - 12
            readonly property real maxHeight: frame.height - 12
            readonly property bool wide: card.aspect >= maxWidth / Math.max(1, maxHeight)
            anchors.centerIn: parent
            width: wide ? maxWidth : maxHeight * card.aspect
            height: wide ? maxWidth / card.aspect : maxHeight
            radius: 2
            color: "white"
            clip: true
            PageImage {
                objectName: "reorder-thumb-" + card.page
                anchors.fill: parent
                renderer: card.renderer
                page: card.page
                autoRequest: false
            }
        }
    }

    Row {
        id: label
        anchors.top: frame.bottom
        anchors.topMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        Text {
            objectName: "reorder-position-" + card.page
            text: card.position + 1
            textFormat: Text.PlainText
            font.family: card.font.family
            font.pixelSize: card.font.pixelSize
            font.weight: Font.DemiBold
            color: card.Material.foreground
        }
        Text {
            objectName: "reorder-was-" + card.page
            anchors.baseline: parent.children[0].baseline
            visible: card.position !== card.page && !card.lifted
            text: "  was " + (card.page + 1)
            textFormat: Text.PlainText
            font.family: card.font.family
            font.pixelSize: 11
            color: Theme.surfaces.muted
        }
    }
}
