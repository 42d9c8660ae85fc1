// The small document tile at the start of a recent row.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Rectangle {
    width: 36
    height: 44
    radius: 6
    color: Theme.surfaces.background
    border.width: 1
    border.color: Theme.surfaces.border

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        width: label.implicitWidth + 8
        height: label.implicitHeight + 2
        radius: 3
        color: Theme.accent
        Label {
            id: label
            anchors.centerIn: parent
            text: "PDF"
            font.pointSize: 8.5 * 0.75
            font.weight: Font.Bold
            font.letterSpacing: 0.3
            color: Theme.nearBlack
        }
    }
}
