// One tool of the viewer. Regular: a toolbar icon button, active while the
// tool is current. Compact (the bottom tool bar): a whole cell with the icon
// in a pill that fills with the accent while current, the short label below.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Item {
    id: toolButton

    required property var tool
    property bool current: false
    property bool compact: false
    signal chosen(string tool)

    readonly property string tip: tool.label + " (" + tool.key + ")"

    objectName: "tool-" + tool.name + (compact ? "-compact" : "")
    implicitWidth: compact ? 64 : regular.implicitWidth
    implicitHeight: compact ? 60 : regular.implicitHeight

    BarIconButton {
        id: regular
        visible: !toolButton.compact
        symbol: toolButton.tool.symbol
        tip: toolButton.tip
        active: toolButton.current
        onTriggered: toolButton.chosen(toolButton.tool.name)
    }

    AbstractButton {
        id: cell
        visible: toolButton.compact
        anchors.fill: parent
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        onClicked: toolButton.chosen(toolButton.tool.name)
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        background: Item {}
        contentItem: Column {
            spacing: 2
            topPadding: 6
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 28
                radius: 14
                color: toolButton.current ? Theme.accent : "transparent"
                Behavior on color { ColorAnimation { duration: 160 } }
                Symbol {
                    anchors.centerIn: parent
                    name: toolButton.tool.symbol
                    size: 20
                    color: toolButton.current ? Theme.nearBlack : Theme.onSurface
                    Behavior on color { ColorAnimation { duration: 160 } }
                }
            }
            Label {
                width: cell.width
                horizontalAlignment: Text.AlignHCenter
                text: toolButton.tool.compact
                textFormat: Text.PlainText
                font.pointSize: 11.5 * 0.75  // 11.5 pixels
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
            }
        }
        PlainToolTip {
            visible: cell.hovered
            text: toolButton.tip
        }
    }
}
