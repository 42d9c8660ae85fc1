// The password of a certificate file: one hidden field with focus. Enter or
// "Openen" answers the typed text (an empty one too), "Annuleren" or closing
// otherwise answers nothing.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    objectName: "certificatePasswordDialog"
    title: "Wachtwoord van het certificaat"

    property string fileName: ""
    property bool settled: false
    signal answered(string password)
    signal cancelled()

    function ask(name) {
        fileName = name
        settled = false
        field.text = ""
        open()
    }

    function answer() {
        if (settled)
            return
        settled = true
        answered(field.text)
        close()
    }

    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)

    onOpened: field.forceActiveFocus()
    onClosed: {
        if (!settled) {
            settled = true
            cancelled()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Label {
            objectName: "passwordLabel"
            Layout.fillWidth: true
            text: "Wachtwoord voor " + dialog.fileName
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        TextField {
            id: field
            objectName: "certificatePasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            passwordCharacter: "•"
            onAccepted: dialog.answer()
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "certificatePasswordCancel"
            text: "Annuleren"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "certificatePasswordOpen"
            text: "Openen"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        onAccepted: dialog.answer()
        onRejected: dialog.close()
    }
}
