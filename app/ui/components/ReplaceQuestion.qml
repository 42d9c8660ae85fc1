// The question before a file is replaced: "<naam> bestaat al. Wil je het
// vervangen?", with "Annuleren" and "Vervangen". The name is shown as the
// characters it holds.
import QtQuick
import QtQuick.Controls
import Folvane

ThemedDialog {
    id: question

    // The file that would be replaced.
    property string path: ""
    signal replace()
    signal keep()

    objectName: "replaceQuestion"
    title: "Bestand vervangen?"
    width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)

    Label {
        objectName: "replaceText"
        width: parent.width
        text: question.path + " bestaat al. Wil je het vervangen?"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }
    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "replaceKeepButton"
            text: "Annuleren"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "replaceButton"
            text: "Vervangen"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
        onRejected: {
            question.close()
            question.keep()
        }
        onAccepted: {
            question.close()
            question.replace()
        }
    }
}
