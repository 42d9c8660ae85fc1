// The confirmation before marks are blacked out on saving. It shows the
// questions of a RedactSaveQuestion and answers them; every way of closing
// it other than a button answers "Annuleren".
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    property RedactSaveQuestion question
    property bool allowOverwrite: false
    property string heading
    property string body
    property bool _answered: true

    function answer(choice) {
        if (_answered)
            return
        _answered = true
        close()
        if (question)
            question.answer(choice)
    }

    objectName: "redactSaveDialog"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: answer(RedactSaveQuestion.Cancel)

    Connections {
        target: dialog.question
        function onAsked(title, allowOverwrite, text) {
            dialog.heading = title
            dialog.body = text
            dialog.allowOverwrite = allowOverwrite
            dialog._answered = false
            dialog.open()
        }
    }

    header: RowLayout {
        spacing: 12
        Item { Layout.preferredWidth: 12 }
        Symbol {
            Layout.topMargin: 24
            name: "warning"
            size: 24
            color: "#E5484D"
        }
        Label {
            Layout.topMargin: 24
            Layout.fillWidth: true
            text: dialog.heading
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
    }

    width: Math.min(440 + leftPadding + rightPadding, (parent ? parent.width : 520) - 32)

    Label {
        width: dialog.availableWidth
        objectName: "redactSaveText"
        text: dialog.body
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        Button {
            text: "Annuleren"
            flat: true
            onClicked: dialog.answer(RedactSaveQuestion.Cancel)
        }
        Button {
            objectName: "redact-overwrite"
            visible: dialog.allowOverwrite
            text: "Origineel overschrijven"
            flat: true
            onClicked: dialog.answer(RedactSaveQuestion.Overwrite)
        }
        Button {
            objectName: "redact-copy"
            text: "Opslaan als kopie…"
            highlighted: true
            onClicked: dialog.answer(RedactSaveQuestion.Copy)
        }
    }
}
