// A text button to the update dialog: "Updaten" with the system-update icon
// while an update is offered, else "Updates" with the update icon.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Button {
    id: button

    property QtObject updates: AppUpdates

    objectName: "updateButton"
    flat: true
    text: button.updates.hasOffer ? "Updaten" : "Updates"
    font.pixelSize: 14
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    onClicked: opener.show(button.updates)

    contentItem: Row {
        spacing: 8
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: button.updates.hasOffer ? "system_update" : "update"
            size: 20
            color: Theme.secondary
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: Theme.secondary
        }
    }

    UpdateDialogOpener {
        id: opener
    }
}
