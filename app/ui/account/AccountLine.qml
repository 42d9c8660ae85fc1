// One line of account status for the signature panel and the send dialog:
// "Niet aangemeld" with "Aanmelden" (through the gate, for `permission`), or
// "Aangemeld als …" with "Afmelden".
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

RowLayout {
    id: line

    // The permission the sign-in button asks for (0 placing signatures,
    // 1 sending for signing, 2 comments).
    property int permission: 0

    spacing: 6
    Symbol {
        name: "person"
        size: 18
        color: Theme.surfaces.muted
    }
    Label {
        Layout.fillWidth: true
        text: KestrowAuth.signedIn ? "Aangemeld als " + KestrowAuth.displayName : "Niet aangemeld"
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.surfaces.muted
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Button {
        flat: true
        text: KestrowAuth.signedIn ? "Afmelden" : "Aanmelden"
        onClicked: KestrowAuth.signedIn ? AccountGate.signOut() : AccountGate.ensureFrom(line, line.permission)
    }
}
