// The primary button: a filled rounded button with an optional symbol.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Button {
    id: button

    property string symbol

    implicitHeight: 44
    leftPadding: 18
    rightPadding: 20
    font.pixelSize: 14
    font.weight: Font.DemiBold

    contentItem: Row {
        spacing: 8
        Symbol {
            visible: button.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: button.symbol
            size: 18
            color: Theme.onPrimary
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: Theme.onPrimary
        }
    }

    background: Rectangle {
        implicitHeight: 44
        radius: 12
        color: Theme.primary
        opacity: button.down ? 0.85 : (button.hovered ? 0.92 : 1)
    }
}
