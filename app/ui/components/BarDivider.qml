// The thin vertical line between groups of the toolbar: 20 high, 8 of room
// on either side.
import QtQuick
import QtQuick.Layouts
import Folvane

Item {
    implicitWidth: 17
    implicitHeight: 20
    Layout.alignment: Qt.AlignVCenter

    Rectangle {
        anchors.centerIn: parent
        width: 1
        height: 20
        color: Theme.surfaces.border
    }
}
