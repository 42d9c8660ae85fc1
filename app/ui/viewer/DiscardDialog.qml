// "Wijzigingen opslaan?": asked before a viewer with unsaved work goes away.
// Every way of closing it other than a button counts as "Annuleren".
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    property string message
    signal answered(int choice)  // a ViewerLeaveGuard.DiscardChoice

    property bool _answered: false

    function ask(text) {
        message = text
        _answered = false
        open()
    }
    function answer(choice) {
        if (_answered)
            return
        _answered = true
        close()
        answered(choice)
    }

    objectName: "discardDialog"
    title: "Wijzigingen opslaan?"
    width: Math.min(440, parent.width - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: answer(ViewerLeaveGuard.Cancel)

    Label {
        width: parent.width
        text: dialog.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "dontSave"
            text: "Niet opslaan"
            flat: true
            onClicked: dialog.answer(ViewerLeaveGuard.DontSave)
        }
        Button {
            objectName: "cancel"
            text: "Annuleren"
            flat: true
            onClicked: dialog.answer(ViewerLeaveGuard.Cancel)
        }
        Button {
            objectName: "save"
            text: "Opslaan"
            highlighted: true
            onClicked: dialog.answer(ViewerLeaveGuard.Save)
        }
    }
}
