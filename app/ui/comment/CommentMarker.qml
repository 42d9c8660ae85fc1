// The marker of a comment on the page: a speech bubble, yellow while open,
// green with a check once resolved, with a badge counting the replies.
import QtQuick
import Folvane

Item {
    id: marker

    property real size: 24
    property bool selected
    property bool hovered
    property bool dragging
    property bool resolved
    property int replies

    width: size
    height: size
    scale: selected ? 1.12 : (hovered ? 1.06 : 1)
    Behavior on scale { NumberAnimation { duration: 160 } }

    readonly property color fill: resolved ? "#2FA36B" : "#FFD130"

    Rectangle {
        // the selection's halo
        anchors.centerIn: parent
        width: marker.size + 8
        height: width
        radius: width / 2
        color: "#1F9E7A"
        opacity: marker.selected ? 0.25 : 0
        Behavior on opacity { NumberAnimation { duration: 160 } }
    }

    PaintedPath {
        // the bubble, with room around it for half the selection's outline
        readonly property real margin: 1
        x: -margin
        y: -margin
        width: marker.size + 2 * margin
        height: width
        viewSize: width
        color: Qt.rgba(marker.fill.r, marker.fill.g, marker.fill.b, marker.dragging ? 0.6 : 1)
        strokeColor: marker.selected ? "#1F9E7A" : "transparent"
        strokeWidth: marker.selected ? 2 * margin : 0
        path: {
            const s = marker.size, r = s / 2, q = s * 0.14, m = margin
            return "M " + (m + r) + " " + m + " A " + r + " " + r + " 0 0 1 " + (m + s) + " " + (m + r)
                + " A " + r + " " + r + " 0 0 1 " + (m + r) + " " + (m + s)
                + " H " + (m + q) + " A " + q + " " + q + " 0 0 1 " + m + " " + (m + s - q)
                + " V " + (m + r) + " A " + r + " " + r + " 0 0 1 " + (m + r) + " " + m + " Z"
        }
    }

    Symbol {
        anchors.centerIn: parent
        size: marker.size * 0.6
        name: marker.resolved ? "check" : "comment"
        color: marker.resolved ? "white" : "#3A3000"
    }

    Rectangle {
        visible: marker.replies > 0
        x: marker.size - width * 0.6
        y: -height * 0.4
        height: 14
        width: Math.max(14, badge.implicitWidth + 6)
        radius: 7
        color: "#23262B"
        Text {
            id: badge
            anchors.centerIn: parent
            text: marker.replies
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 9
            font.bold: true
        }
    }
}
