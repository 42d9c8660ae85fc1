// Key caps of a keyboard shortcut, with "+" between two caps.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Row {
    id: hint

    property list<string> keys

    spacing: 4

    Repeater {
        model: hint.keys
        Row {
            required property string modelData
            required property int index
            spacing: 4
            Label {
                visible: index > 0
                anchors.verticalCenter: parent.verticalCenter
                text: "+"
                font.pixelSize: 12
                color: Theme.surfaces.muted
            }
            Rectangle {
                width: Math.max(24, cap.implicitWidth + 14)
                height: 24
                radius: 6
                color: Theme.surfaces.panel
                border.width: 1
                border.color: Theme.surfaces.border
                Label {
                    id: cap
                    anchors.centerIn: parent
                    text: modelData
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.surfaces.muted
                }
            }
        }
    }
}
