// The viewer's transient message bar at the bottom: a new message replaces
// the shown one at once and stays four seconds; 420 pixels wide in a wide
// window, the full width otherwise.
import QtQuick
import QtQuick.Controls.Material
import Folvane

Rectangle {
    id: notice

    property bool wide: true
    property string text

    function show(message) {
        text = message
        shown = true
        timer.restart()
    }

    property bool shown: false

    objectName: "viewerNotice"
    anchors.horizontalCenter: parent.horizontalCenter
    anchors.bottom: parent.bottom
    anchors.bottomMargin: wide ? 16 : 0
    width: wide ? 420 : parent.width
    height: label.implicitHeight + 28
    radius: wide ? 10 : 0
    color: Theme.tooltipBackground
    visible: opacity > 0
    opacity: shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: 160 }
    }

    Label {
        id: label
        anchors.fill: parent
        anchors.margins: 14
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        verticalAlignment: Text.AlignVCenter
        text: notice.text
        textFormat: Text.PlainText
        color: Theme.tooltipText
        wrapMode: Text.Wrap
        font.pixelSize: 14
    }

    Timer {
        id: timer
        interval: 4000
        onTriggered: notice.shown = false
    }
}
