// The common frame of the lock banners: a full-width bar with a symbol, a
// text from the document (plain text) and buttons at the end, tinted with
// the state colour over the panel, with a divider line at the bottom.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

Rectangle {
    id: bar

    property string text
    property string symbol
    property color tone: Theme.surfaces.muted
    property real tint: 0
    property color textColor: Theme.onSurface
    default property alias buttons: buttonRow.data

    implicitHeight: Math.max(48, row.implicitHeight + 16)
    color: Qt.tint(Theme.surfaces.panel, Qt.rgba(tone.r, tone.g, tone.b, tint))

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 12
        spacing: 12

        LockSymbol {
            name: bar.symbol
            color: bar.tone
        }
        Label {
            objectName: "bannerText"
            Layout.fillWidth: true
            text: bar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: bar.textColor
        }
        RowLayout {
            id: buttonRow
            spacing: 8
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.surfaces.border
    }
}
