// Stand-in for the signature library panel until it exists: the saved
// signatures by name; a click arms one.
import QtQuick
import QtQuick.Controls
import Folvane

Rectangle {
    id: panel

    required property ViewerState viewer
    signal close()

    objectName: "signPanel"
    implicitWidth: 280
    color: Theme.surfaces.panel
    border.color: Theme.surfaces.border

    Column {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        Repeater {
            model: panel.viewer.signatureNames()
            ItemDelegate {
                required property string modelData
                required property int index
                width: parent.width
                text: modelData
                onClicked: panel.viewer.armSaved(index)
            }
        }
        Button {
            text: "Sluiten"
            onClicked: panel.close()
        }
    }
}
