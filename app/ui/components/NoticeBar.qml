// The floating notice at the bottom of the window, fed by a NoticeQueue.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Rectangle {
    id: bar

    required property NoticeQueue queue

    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: 16
    width: Math.min(560, parent.width - 32)
    height: message.implicitHeight + 28
    radius: 12
    color: Theme.tooltipBackground
    visible: opacity > 0
    opacity: queue.showing ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 160 } }

    Label {
        id: message
        anchors.fill: parent
        anchors.margins: 14
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        text: bar.queue.current
        textFormat: Text.PlainText
        color: Theme.tooltipText
        wrapMode: Text.Wrap
        font.pixelSize: 14
    }

    TapHandler {
        onTapped: bar.queue.dismiss()
    }
}
