// The password dialog of the open flow. Each ask gets a fresh, empty field;
// "Openen" and Enter answer the typed text (also when empty), anything else
// answers nothing. Asks that arrive while it is open wait their turn.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    signal answered(int ticket, string password)
    signal cancelled(int ticket)

    property int ticket: 0
    property bool retry: false
    property bool settled: false
    property var waiting: []

    function ask(ticket, retry) {
        if (visible) {
            waiting.push({ ticket: ticket, retry: retry })
            return
        }
        dialog.ticket = ticket
        dialog.retry = retry
        dialog.settled = false
        field.text = ""
        open()
    }

    function answer() {
        settled = true
        answered(ticket, field.text)
        close()
    }

    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)
    title: "Beveiligd document"

    onOpened: field.forceActiveFocus()
    onClosed: {
        if (!settled)
            cancelled(ticket)
        if (waiting.length > 0) {
            const next = waiting.shift()
            ask(next.ticket, next.retry)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 18
        Label {
            Layout.fillWidth: true
            text: dialog.retry ? "Dat wachtwoord klopt niet. Probeer het opnieuw."
                               : "Voer het wachtwoord in om dit document te openen."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "passwordField"
            Layout.fillWidth: true
            placeholderText: "Wachtwoord"
            echoMode: TextInput.Password
            passwordCharacter: "•"
            onAccepted: dialog.answer()
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            text: "Annuleren"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "openButton"
            text: "Openen"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        onAccepted: dialog.answer()
        onRejected: dialog.close()
    }
}
