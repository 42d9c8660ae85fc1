// The signing menu of the full-width toolbar: sending the document for
// signing and the overview of signing requests already sent.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: signing

    required property QtObject commands
    readonly property alias menu: menu

    implicitWidth: anchorButton.implicitWidth
    implicitHeight: anchorButton.implicitHeight

    BarIconButton {
        id: anchorButton
        objectName: "signingMenuButton"
        symbol: "outbox"
        tip: "Laten ondertekenen (Ctrl+Shift+E)"
        active: menu.visible
        onTriggered: menu.toggle()
    }

    ToolbarMenu {
        id: menu
        objectName: "signingMenu"
        anchor: anchorButton

        ToolbarMenuItem {
            commands: signing.commands
            command: "requestSignatures"
            symbol: "outbox"
            text: "Versturen om te tekenen…"
            keys: "Ctrl+Shift+E"
        }
        ToolbarMenuItem {
            commands: signing.commands
            command: "signingStatus"
            symbol: "outbox"
            text: "Ondertekenverzoeken"
        }
    }
}
