// The viewer's more-menu entry for updates: "Updaten" while one is offered,
// else "Controleren op updates…"; it opens the update dialog.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

MenuItem {
    id: item

    property QtObject updates: AppUpdates

    objectName: "updateMenuItem"
    text: item.updates.hasOffer ? "Updaten" : "Controleren op updates…"
    onTriggered: opener.show(item.updates)

    contentItem: Row {
        spacing: 12
        leftPadding: 4
        UpdateIndicator {
            anchors.verticalCenter: parent.verticalCenter
            updates: item.updates
            Symbol {
                name: "system_update"
                size: 18
                color: Theme.onSurface
            }
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textFormat: Text.PlainText
            font: item.font
            color: Theme.onSurface
        }
    }

    UpdateDialogOpener {
        id: opener
    }
}
