// The print dialog over the main window, asked for by the core's print run
// through PrintDialogService: a printer or a PDF file, all pages or a range,
// the number of copies and whether they are sorted. One request is shown at
// a time; the others wait. Closing it any other way than "Printen" cancels.
// A file that is there already is replaced only after the user agreed (in
// the file chooser, or here when it came after the choice).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    objectName: "printDialog"
    title: "Printen"

    // The PDF file chosen in the save dialog; empty until one is chosen.
    property string filePath: ""
    // Its address, which keeps the bytes of a path that is no UTF-8.
    property url fileUrl
    readonly property bool byBytes: fileUrl.toString() !== "" && FileChooserFiles.reachedByBytes(fileUrl)
    // The existing file the user agreed to replace (reached through every
    // link), in the file chooser or here; empty while none.
    property string replaceAgreed: ""
    property bool settled: false
    // The document has a password; the PDF file written will not.
    property bool protectedDocument: false
    readonly property int maxPage: Math.max(1, PrintDialogService.maxPage)
    readonly property bool ready: toFile.checked ? filePath !== "" : printerBox.currentIndex >= 0

    function showCurrent() {
        if (!PrintDialogService.asking || visible)
            return
        settled = false
        const printers = PrintDialogService.printers
        printerBox.currentIndex = printers.length > 0 ? 0 : -1
        toPrinter.checked = printers.length > 0
        toFile.checked = printers.length === 0
        filePath = ""
        fileUrl = ""
        replaceAgreed = ""
        protectedDocument = PrintDialogService.documentProtected()
        // A new request's chooser starts in its own document's folder.
        saveDialog.lastFolder = ""
        allPages.checked = true
        fromBox.value = 1
        toBox.value = dialog.maxPage
        copiesBox.value = 1
        collate.checked = true
        open()
    }

    function answer() {
        if (!ready)
            return
        // A file there now that the user did not agree to replace, also one
        // that came after the choice or a link that now leads elsewhere.
        const replaced = !toFile.checked ? "" : byBytes ? FileChooserFiles.replacedFileAt(fileUrl)
                                                        : FileChooserFiles.replacedFile(filePath)
        if (replaced !== "" && replaced !== replaceAgreed) {
            replaceQuestion.path = replaced
            replaceQuestion.open()
            return
        }
        settled = true
        // The file agreed to is the one written; one that only its address
        // reaches is written through it (its links followed as it is written).
        const target = byBytes ? PrintDialogService.reachablePath(fileUrl) : replaced !== "" ? replaced : filePath
        PrintDialogService.answerPrint(toFile.checked, toFile.checked ? target : printerBox.currentText,
                                       pageRange.checked, fromBox.value, toBox.value, copiesBox.value,
                                       collate.checked, toFile.checked ? filePath : "")
        close()
    }

    // Wide enough for the page range on one line; never wider than the window.
    width: Math.min(520, Overlay.overlay ? Overlay.overlay.width - 48 : 520)

    // It keeps the keyboard while open: a chooser or question over it gives
    // the keyboard back to it when it closes.
    focus: true
    // The keyboard starts at the first step: the printer, or without one the
    // button that chooses the file.
    onOpened: (toFile.checked ? chooseFile : printerBox).forceActiveFocus()

    Component.onCompleted: {
        PrintDialogService.attachDialog(dialog)
        showCurrent()
    }
    Component.onDestruction: PrintDialogService.detachDialog(dialog)
    onClosed: {
        if (!settled) {
            settled = true
            PrintDialogService.answerCancel()
        }
        Qt.callLater(showCurrent)
    }

    Connections {
        target: PrintDialogService
        function onRequestChanged() {
            // Answered elsewhere (the application quits): nothing to ask.
            if (!PrintDialogService.asking && dialog.visible && !dialog.settled) {
                dialog.settled = true
                dialog.close()
            }
            // After the bindings to the new request have settled.
            Qt.callLater(dialog.showCurrent)
        }
    }

    FileChooser {
        id: saveDialog
        objectName: "printFileDialog"
        title: "Naar PDF-bestand"
        fileMode: FileDialog.SaveFile
        // The chooser asked before it chose a file that is there already.
        onAccepted: {
            dialog.filePath = FileChooserFiles.pathOf(selectedFile)
            dialog.fileUrl = selectedFile
            // One that only its address reaches: the chooser asked about
            // whatever is there now.
            dialog.replaceAgreed = dialog.byBytes ? FileChooserFiles.replacedFileAt(selectedFile) : agreedTarget
            // With the file chosen the next step is "Printen"; once the
            // chooser and its question have given the keyboard back.
            Qt.callLater(() => { if (dialog.visible && dialog.ready) printButton.forceActiveFocus() })
        }
    }

    // A file that came since it was chosen.
    ReplaceQuestion {
        id: replaceQuestion
        objectName: "printReplaceQuestion"
        onReplace: {
            dialog.replaceAgreed = replaceQuestion.path
            dialog.answer()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ButtonGroup { id: destination }
        RadioButton {
            id: toPrinter
            objectName: "toPrinter"
            text: "Printer"
            ButtonGroup.group: destination
            enabled: PrintDialogService.printers.length > 0
        }
        ComboBox {
            id: printerBox
            objectName: "printerBox"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            enabled: toPrinter.checked
            model: PrintDialogService.printers
            // A printer's name is the printing system's text: shown as it is.
            delegate: ItemDelegate {
                required property string modelData
                required property int index
                objectName: "printerChoice-" + index
                width: ListView.view ? ListView.view.width : implicitWidth
                text: modelData
                highlighted: printerBox.highlightedIndex === index
                contentItem: PlainButtonText { horizontalAlignment: Text.AlignLeft }
            }
        }
        RadioButton {
            id: toFile
            objectName: "toFile"
            text: "Naar PDF-bestand"
            ButtonGroup.group: destination
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 32
            enabled: toFile.checked
            Label {
                objectName: "filePathLabel"
                Layout.fillWidth: true
                text: dialog.filePath
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
            }
            Button {
                id: chooseFile
                objectName: "chooseFile"
                text: "…"
                Accessible.name: "Bestand kiezen"
                flat: true
                // Where this chooser was last, else in the document's folder.
                onClicked: saveDialog.openIn(PrintDialogService.documentFolder())
            }
        }
        Label {
            objectName: "printUnprotected"
            Layout.fillWidth: true
            Layout.leftMargin: 32
            visible: toFile.checked && dialog.protectedDocument
            text: "Het PDF-bestand krijgt geen wachtwoord: wie het bestand heeft, kan het openen."
            wrapMode: Text.Wrap
            color: Theme.error
        }

        ButtonGroup { id: pages }
        RadioButton {
            id: allPages
            objectName: "allPages"
            text: "Alle pagina's"
            checked: true
            ButtonGroup.group: pages
        }
        RowLayout {
            RadioButton {
                id: pageRange
                objectName: "pageRange"
                text: "Pagina's"
                ButtonGroup.group: pages
            }
            Label { text: "van" }
            SpinBox {
                id: fromBox
                objectName: "fromBox"
                Layout.preferredWidth: 132
                from: 1
                to: dialog.maxPage
                editable: true
                enabled: pageRange.checked
            }
            Label { text: "tot" }
            SpinBox {
                id: toBox
                objectName: "toBox"
                Layout.preferredWidth: 132
                from: 1
                to: dialog.maxPage
                editable: true
                enabled: pageRange.checked
            }
        }

        RowLayout {
            Label { text: "Exemplaren" }
            SpinBox {
                id: copiesBox
                objectName: "copiesBox"
                Layout.preferredWidth: 132
                from: 1
                to: 999
                editable: true
            }
            CheckBox {
                id: collate
                objectName: "collate"
                text: "Sorteren"
                checked: true
                enabled: copiesBox.value > 1
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "cancelButton"
            text: "Annuleren"
            flat: true
            // One role for both buttons keeps them in this order, "Annuleren"
            // first, as in the program's other dialogs.
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.close()
        }
        Button {
            id: printButton
            objectName: "printButton"
            text: "Printen"
            flat: true
            enabled: dialog.ready
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: dialog.answer()
        }
    }
}
