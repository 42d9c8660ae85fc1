// One thumbnail: the page image in a frame that marks the current page (and
// a hovered one), with the page number below it.
import QtQuick
import QtQuick.Controls.Material
import Folvane

Item {
    id: thumb

    required property int page
    required property real thumbWidth
    required property real thumbHeight
    required property var renderer
    required property bool current
    signal tapped()

    Item {
        id: target
        anchors.horizontalCenter: parent.horizontalCenter
        width: frame.width
        height: frame.height + 6 + number.height

        Rectangle {
            id: frame
            width: thumb.thumbWidth + 2 * (3 + 2)
            height: thumb.thumbHeight + 2 * (3 + 2)
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: thumb.current ? Theme.deepAccent
                        : hover.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.25)
                        : "transparent"
            Behavior on border.color {
                ColorAnimation { duration: 160 }
            }

            PageTile {
                x: 5
                y: 5
                width: thumb.thumbWidth
                height: thumb.thumbHeight
                renderer: thumb.renderer
                page: thumb.page
                imageName: "thumbImage-" + thumb.page
            }
        }

        Rectangle {
            id: number
            anchors.top: frame.bottom
            anchors.topMargin: 6
            anchors.horizontalCenter: frame.horizontalCenter
            width: label.implicitWidth + 16
            height: label.implicitHeight + 4
            radius: 10
            color: thumb.current ? Theme.accent : "transparent"
            Behavior on color {
                ColorAnimation { duration: 160 }
            }

            Label {
                id: label
                anchors.centerIn: parent
                text: thumb.page + 1
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: thumb.current ? Font.Bold : Font.Medium
                color: thumb.current ? Theme.nearBlack : Theme.surfaces.muted
            }
        }

        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: thumb.tapped()
        }
    }
}
