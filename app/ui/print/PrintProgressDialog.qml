// The progress of a confirmed print run while its sheets are rendered, with
// "Stop", which ends the run before its next sheet (nothing of it stays).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    objectName: "printProgressDialog"
    title: "Printen…"
    closePolicy: Popup.NoAutoClose
    width: Math.min(400, Overlay.overlay ? Overlay.overlay.width - 48 : 400)
    visible: PrintDialogService.printing

    ColumnLayout {
        width: parent.width
        spacing: 12
        ProgressBar {
            objectName: "printProgressBar"
            Layout.fillWidth: true
            from: 0
            to: Math.max(1, PrintDialogService.totalSheets)
            value: PrintDialogService.printedSheets
            indeterminate: PrintDialogService.totalSheets === 0
        }
        Label {
            objectName: "printProgressText"
            Layout.fillWidth: true
            text: PrintDialogService.stopping
                  ? "Stoppen…"
                  : PrintDialogService.totalSheets === 0
                    ? "Voorbereiden…"
                    : "Pagina " + Math.min(PrintDialogService.printedSheets + 1, PrintDialogService.totalSheets)
                      + " van " + PrintDialogService.totalSheets
            textFormat: Text.PlainText
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "printStopButton"
            text: "Stop"
            flat: true
            enabled: !PrintDialogService.stopping
            onClicked: PrintDialogService.stop()
        }
    }
}
