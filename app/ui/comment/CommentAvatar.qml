// A comment author's avatar: a filled circle in the name's colour with its
// initials in white.
import QtQuick

Rectangle {
    id: avatar

    property real diameter: 30
    property string initials: "?"
    property color fill: "#7A7F89"

    width: diameter
    height: diameter
    radius: diameter / 2
    color: fill

    Text {
        anchors.centerIn: parent
        text: avatar.initials
        textFormat: Text.PlainText
        color: "white"
        font.bold: true
        font.pixelSize: Math.max(1, avatar.diameter * 0.38)
    }
}
