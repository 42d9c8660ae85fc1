// The program's file chooser, for every place that asks for a file: one PDF
// or image to open, several (`fileMode` 1), or a file to save (`fileMode` 2),
// with the modes' values of QtQuick.Dialogs' FileDialog. Where the desktop
// brings its own chooser (GTK's, the portal's, KDE's) that one is shown;
// everywhere else the program's own dialog below: names shown as the
// characters they hold, Dutch, Enter to accept, several files with
// Ctrl+click and Shift+click, and no file replaced without asking.
//
// Before `open()` the caller sets `currentFolder` (where to start; a folder
// that does not exist gives way to the last one used, else the home folder)
// and, when saving, `selectedFile` (the proposed name). After `accepted()`
// `selectedFile` and `selectedFiles` hold the choice and `currentFolder` the
// folder it was made in. When saving, `selectedFile` is the file that will
// be written (".pdf" added, a typed name read in its folder), whichever
// chooser was shown; a file there is replaced only after the program's
// question, unless the chooser asked about exactly that file, and
// `agreedFile` is the address of the file agreed to (a link followed all
// the way, the bytes of its path kept): the file to write; `agreedTarget`
// names it as text. A `reason` set before `open()` (why the last choice
// could not be saved) is shown with the chooser: in the program's own, in
// its dialog; before the desktop's, in a notice of its own that the
// chooser follows.
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs as Desktop
import Folvane

QtObject {
    id: chooser

    property string title: ""
    property int fileMode: 0
    property list<string> nameFilters: ["PDF-bestanden (*.pdf)"]
    property string defaultSuffix: fileMode === 2 ? "pdf" : ""
    property url currentFolder
    property url selectedFile
    property list<url> selectedFiles
    // The file the user agreed to replace, reached through every link;
    // empty when the save replaces none.
    property string agreedTarget: ""
    // The same file by its address; empty when the save replaces none.
    property url agreedFile
    // Why the last choice could not be saved, shown when the chooser opens.
    property string reason: ""
    // The folder the last browse of this chooser ended in (empty before one).
    property url lastFolder
    readonly property bool saving: fileMode === 2
    readonly property bool several: fileMode === 1
    readonly property bool shown: (own !== null && own.shown) || (desktopDialog !== null && desktopDialog.visible)
                                  || (question !== null && question.visible)
                                  || (reasonNotice !== null && reasonNotice.visible)
    // As a dialog's: open (or asking whether to replace a file).
    readonly property bool visible: shown

    signal accepted()
    signal rejected()

    // The desktop's own chooser, where there is one; else the program's,
    // made when first asked for.
    property QtObject desktopDialog: null
    property QtObject own: null
    // The replace question after the desktop's chooser.
    property QtObject question: null
    // The reason shown before the desktop's chooser comes back.
    property QtObject reasonNotice: null

    function open() {
        if (FileChooserFiles.desktopChooser()) {
            openDesktop()
            return
        }
        if (!own)
            own = ownComponent.createObject(FileChooserFiles.windowOf(chooser).contentItem, { chooser: chooser })
        chooser.currentFolder = FileChooserFiles.startFolder(chooser.currentFolder)
        own.start(chooser.saving ? nameOf(chooser.selectedFile) : "", chooser.reason)
        chooser.reason = ""
    }

    // Opens where this chooser's last browse ended, else in `folder`.
    function openIn(folder) {
        chooser.currentFolder = chooser.lastFolder.toString() !== "" ? chooser.lastFolder : folder
        open()
    }

    // Hides the chooser without an answer, as a dialog's close() does.
    function close() {
        if (question && question.visible) {
            question.answered = true
            question.close()
        }
        if (desktopDialog)
            desktopDialog.close()
        if (own)
            own.finishWithout(true)
    }

    // As the cancel button.
    function reject() {
        if (question && question.visible) {
            question.answered = true
            question.close()
            chooser.rejected()
        }
        if (desktopDialog && desktopDialog.visible)
            desktopDialog.reject()
        if (own)
            own.finishWithout(false)
    }

    // As the accept button.
    function accept() {
        if (own && own.visible)
            own.acceptChoice()
        else if (desktopDialog && desktopDialog.visible)
            desktopDialog.accept()
    }

    function openDesktop() {
        if (chooser.reason !== "") {
            // GTK's chooser has no place for it: the reason first, then the
            // chooser once it was read.
            if (!reasonNotice)
                reasonNotice = reasonComponent.createObject(FileChooserFiles.windowOf(chooser).contentItem)
            reasonNotice.text = chooser.reason
            chooser.reason = ""
            reasonNotice.open()
            return
        }
        if (!desktopDialog)
            desktopDialog = desktopComponent.createObject(chooser)
        desktopDialog.title = chooser.title
        desktopDialog.fileMode = chooser.fileMode
        desktopDialog.nameFilters = chooser.nameFilters
        // Nothing added by Qt: the name comes back as the chooser asked
        // about it, and the program adds ".pdf" itself (saveTarget).
        desktopDialog.defaultSuffix = ""
        desktopDialog.currentFolder = FileChooserFiles.startFolder(chooser.currentFolder)
        if (chooser.saving)
            desktopDialog.selectedFile = desktopDialog.currentFolder + "/"
                                         + encodeURIComponent(nameOf(chooser.selectedFile))
        desktopDialog.open()
    }

    // The file name at the end of a file's address.
    function nameOf(url) {
        const text = url.toString()
        if (text === "")
            return ""
        const name = text.substring(text.lastIndexOf("/") + 1)
        try {
            return decodeURIComponent(name)
        } catch (e) {
            // Bytes that are no UTF-8: as the chooser's list shows them.
            return FileChooserFiles.nameOf(url)
        }
    }

    // The desktop's chooser was accepted. Saving, it asked only about the
    // very name it returns (GTK's: only when that file is there): the
    // program asks about the file that will be written when that is
    // another, ".pdf" added or a link of that name followed; a folder on
    // the way that is a link leaves it the file the chooser asked about.
    function desktopChose(files, folder) {
        if (!chooser.saving) {
            finish(files, folder, "")
            return
        }
        const target = FileChooserFiles.saveTarget(files[0], folder)
        if (target.file === undefined) {
            // No name to save under (spaces alone): the chooser again, after
            // the reason.
            chooser.reason = "Geef het bestand een naam; spaties alleen zijn geen naam."
            chooser.currentFolder = folder
            openDesktop()
            return
        }
        const asked = target.file.toString() === files[0].toString() && target.replacedUrl !== undefined
                      && (target.replacedUrl.toString() === target.file.toString() || target.replacesNamed)
                      ? target.replacedUrl.toString() : ""
        confirmReplace(target, asked, folder)
    }

    // Finishes with `target` unless it replaces a file other than `agreed`
    // (an address): then the question first, and once the user agreed, the
    // target is looked up again (a link may lead elsewhere meanwhile).
    function confirmReplace(target, agreed, folder) {
        if (target.replacedUrl === undefined || target.replacedUrl.toString() === agreed) {
            finish([target.file], folder, target.replacedUrl === undefined ? "" : target.replacedUrl)
            return
        }
        if (!question)
            question = questionComponent.createObject(FileChooserFiles.windowOf(chooser).contentItem)
        question.target = target
        question.folder = folder
        question.path = target.replaced
        question.open()
    }

    // `agreed`: the address of the file agreed to, or "".
    function finish(files, folder, agreed) {
        chooser.agreedFile = agreed
        // A choice that is no UTF-8 is reached only through its address: as
        // text, the file agreed to would be another.
        chooser.agreedTarget = agreed.toString() === "" || (files.length > 0 && FileChooserFiles.reachedByBytes(files[0]))
                               ? "" : FileChooserFiles.shownPathOf(agreed)
        chooser.selectedFiles = files
        chooser.selectedFile = files[0]
        chooser.currentFolder = folder
        chooser.lastFolder = folder
        FileChooserFiles.useFolder(folder)
        chooser.accepted()
    }

    // A chooser is a plain object: as an item it would count among the
    // content of a popup it is declared in, and change that popup's size.
    property Component desktopComponent: Component {
        Desktop.FileDialog {
            onAccepted: chooser.desktopChose(selectedFiles, currentFolder)
            onRejected: chooser.rejected()
        }
    }
    property Component ownComponent: Component {
        FileChooserDialog {}
    }
    property Component questionComponent: Component {
        ReplaceQuestion {
            id: replace
            property var target
            property url folder
            parent: Overlay.overlay
            objectName: "chooserReplaceQuestion"
            property bool answered: false
            onAboutToShow: answered = false
            // Looked up again once the question has gone (it may come again).
            property string agreed: ""
            onReplace: {
                answered = true
                agreed = target.replacedUrl.toString()
                if (!visible)
                    lookAgain()
            }
            function lookAgain() {
                const path = agreed
                agreed = ""
                chooser.confirmReplace(FileChooserFiles.saveTarget(replace.target.file, replace.folder), path,
                                       replace.folder)
            }
            // Back to the chooser, with the name as it was; also when the
            // question is closed without an answer.
            onKeep: {
                answered = true
                chooser.currentFolder = replace.folder
                chooser.selectedFile = replace.target.file
                chooser.openDesktop()
            }
            onClosed: {
                if (agreed !== "")
                    lookAgain()
                else
                    Qt.callLater(() => { if (!replace.answered && !replace.visible) replace.keep() })
            }
        }
    }

    property Component reasonComponent: Component {
        ThemedDialog {
            id: notice
            property alias text: reasonText.text
            parent: Overlay.overlay
            objectName: "chooserReasonNotice"
            title: chooser.title
            width: Math.min(420, Overlay.overlay ? Overlay.overlay.width - 48 : 420)
            Label {
                id: reasonText
                objectName: "chooserReasonText"
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            footer: DialogButtonBox {
                background: null
                Button {
                    objectName: "chooserReasonOk"
                    text: "OK"
                    flat: true
                    DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                }
                onAccepted: notice.close()
            }
            // Read: the chooser again.
            onClosed: chooser.openDesktop()
        }
    }

    Component.onDestruction: {
        if (reasonNotice)
            reasonNotice.destroy()
        if (own)
            own.destroy()
        if (desktopDialog)
            desktopDialog.destroy()
        if (question)
            question.destroy()
    }
}
