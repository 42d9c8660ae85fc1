// Asks before a signature leaves the library.
import QtQuick
import QtQuick.Controls
import Folvane

ThemedDialog {
    id: dialog

    property string signatureId

    objectName: "sign-delete-dialog"
    width: Math.min(440, (parent ? parent.width : 440) - 48)
    standardButtons: Dialog.NoButton

    header: Label {
        padding: 24
        bottomPadding: 0
        text: dialog.title
        textFormat: Text.PlainText
        font.pixelSize: 18
        font.weight: Font.DemiBold
        elide: Text.ElideRight
    }

    Label {
        width: parent.width
        wrapMode: Text.Wrap
        text: "De handtekening wordt uit je bibliotheek gehaald. Documenten die je al hebt opgeslagen veranderen niet."
    }

    footer: DialogButtonBox {
        Button {
            objectName: "sign-delete-no"
            text: "Annuleren"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "sign-delete-yes"
            text: "Verwijderen"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
