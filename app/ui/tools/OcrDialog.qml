// "Tekst herkennen (OCR)": chooses the pages to recognise, shows the run page
// by page and lets the user stop after the current page. Its state (an
// OcrDialogState) decides everything; a click outside does not close it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    required property OcrDialogState ocrState

    objectName: "ocrDialog"
    title: "Tekst herkennen (OCR)"
    width: Math.min(480, parent ? parent.width - 32 : 480)
    closePolicy: Popup.NoAutoClose
    onClosed: ocrState.dispose()

    ColumnLayout {
        width: parent.width
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Maakt gescande pagina's doorzoekbaar en de tekst selecteerbaar. De scan zelf verandert niet. Herkennen gebeurt op dit apparaat; het document gaat nergens heen."
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
        }
        Label {
            objectName: "ocr-summary"
            Layout.fillWidth: true
            text: dialog.ocrState.summary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        CheckBox {
            objectName: "ocrAllPages"
            visible: dialog.ocrState.offersAllPages
            text: dialog.ocrState.allPagesLabel
            checked: dialog.ocrState.allPages
            enabled: !dialog.ocrState.running
            onToggled: dialog.ocrState.allPages = checked
        }
        ColumnLayout {
            visible: dialog.ocrState.running
            Layout.fillWidth: true
            ProgressBar {
                objectName: "ocrProgress"
                Layout.fillWidth: true
                indeterminate: dialog.ocrState.progressIndeterminate
                value: dialog.ocrState.progress
            }
            Label {
                objectName: "ocrProgressText"
                text: dialog.ocrState.progressText
                textFormat: Text.PlainText
            }
        }
        Label {
            objectName: "ocrError"
            Layout.fillWidth: true
            visible: dialog.ocrState.errorText !== ""
            text: dialog.ocrState.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        Button {
            objectName: "ocrStop"
            visible: dialog.ocrState.running
            text: "Stoppen"
            flat: true
            enabled: !dialog.ocrState.stopRequested
            onClicked: dialog.ocrState.requestStop()
        }
        Button {
            objectName: "ocrCancel"
            visible: !dialog.ocrState.running
            text: "Annuleren"
            flat: true
            onClicked: dialog.ocrState.cancel()
        }
        Button {
            objectName: "ocrRun"
            text: dialog.ocrState.runLabel
            highlighted: true
            enabled: dialog.ocrState.canRun
            onClicked: dialog.ocrState.run()
        }
    }
}
