// The home screen's card while an update is offered; without one it takes
// no space.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: notice

    property QtObject updates: AppUpdates

    objectName: "updateNotice"
    visible: notice.updates.hasOffer
    implicitHeight: visible ? card.implicitHeight + 12 : 0

    Pane {
        id: card
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 12
        padding: 12
        leftPadding: 16
        Material.elevation: 2
        background: Rectangle {
            radius: 12
            color: Theme.surfaces.panel
            border.width: 1
            border.color: Theme.surfaces.border
        }

        RowLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
            Label {
                objectName: "updateNoticeText"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.onSurface
                text: "Nieuwe versie beschikbaar: " + notice.updates.offerVersion
            }
            UpdateButton {
                updates: notice.updates
            }
        }
    }
}
