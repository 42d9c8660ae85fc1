// The program's own file chooser dialog, shown by FileChooser where the
// desktop brings no chooser of its own: the folder's path, its folders and
// files (names as the characters they hold, sizes in kB and MB, dates), the
// name field, and "Annuleren" and "Openen" or "Opslaan". A file that is
// there already is replaced only after the replace question.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: own

    // The FileChooser this dialog shows.
    required property QtObject chooser

    // The rows chosen in the list, and where a Shift+click range starts.
    property var picked: []
    property int anchorRow: -1
    // A click is moving the list's current row.
    property bool clicking: false
    property string errorText: ""
    // Accepted (rather than cancelled) when it closes.
    property bool chose: false
    // Closed by the program rather than by the user: no answer, as a
    // dialog's close() gives none.
    property bool closedUnanswered: false
    // The files chosen and their folder, handed on when the dialog has closed.
    property var choice: null
    // The file a save would go to, while the replace question is open.
    property url pendingFile
    // Open, or asking whether to replace a file.
    readonly property bool shown: visible || replaceQuestion.visible

    objectName: "fileChooserDialog"
    parent: Overlay.overlay
    title: chooser.title
    width: Overlay.overlay ? Math.min(780, Overlay.overlay.width - 48) : 780
    height: Overlay.overlay ? Math.min(860, Overlay.overlay.height - 40) : 760
    padding: 16
    topPadding: 12
    closePolicy: Popup.CloseOnEscape
    // The keys go to the chooser, not to a dialog it was opened from.
    focus: true

    onClosed: {
        if (own.chose) {
            // The answer goes out once the dialog has left the screen, so that
            // what it starts (a document opening, a save) finds the window free.
            const choice = own.choice
            own.choice = null
            if (choice)
                chooser.finish(choice.files, choice.folder, choice.agreed)
        } else if (!own.closedUnanswered && !replaceQuestion.visible) {
            chooser.rejected()
        }
    }

    // Opens in the chooser's folder with `name` in the name field, and
    // `reason` (why the last choice could not be saved) where errors show.
    function start(name, reason) {
        own.chose = false
        own.closedUnanswered = false
        own.errorText = reason === undefined ? "" : reason
        own.picked = []
        own.anchorRow = -1
        list.currentIndex = -1
        nameField.text = name
        folderField.text = FileChooserFiles.pathOf(chooser.currentFolder)
        own.open()
        // The keys go to the name field from the start, not once the opening
        // has played: a key pressed meanwhile would reach the window below.
        nameField.forceActiveFocus()
        // A proposed name is chosen up to its extension, so that a typed
        // name takes its place.
        const dot = nameField.text.lastIndexOf(".")
        nameField.select(0, dot > 0 ? dot : nameField.text.length)
    }

    // The path field follows the folder shown (also after a path was typed).
    Connections {
        target: own.chooser
        function onCurrentFolderChanged() { folderField.text = FileChooserFiles.pathOf(own.chooser.currentFolder) }
    }

    // Escape is this dialog's own: as a shortcut it could also reach a
    // dialog this one was opened from, and close that too.
    function takeEscape(event) {
        if (event.key === Qt.Key_Escape)
            event.accepted = true
    }

    // Closes as cancelled, or with no answer at all when `unanswered`.
    function finishWithout(unanswered) {
        own.closedUnanswered = unanswered
        replaceQuestion.close()
        own.close()
    }

    // The patterns of the filters: "PDF-bestanden (*.pdf)" gives "*.pdf".
    function patterns() {
        let all = []
        for (const filter of chooser.nameFilters) {
            const inner = /\(([^)]*)\)/.exec(filter)
            if (inner)
                all = all.concat(inner[1].split(" ").filter(p => p !== ""))
        }
        return all.length > 0 ? all : ["*"]
    }

    function openFolder(folder) {
        chooser.currentFolder = folder
        own.picked = []
        own.anchorRow = -1
        own.errorText = ""
        list.currentIndex = -1
        // A proposed or typed name stays for saving; a picked one goes.
        if (!chooser.saving)
            nameField.text = ""
    }

    function pick(row, modifiers) {
        if (chooser.several && (modifiers & Qt.ControlModifier)) {
            const at = own.picked.indexOf(row)
            own.picked = at >= 0 ? own.picked.filter(r => r !== row) : own.picked.concat([row])
            own.anchorRow = row
        } else if (chooser.several && (modifiers & Qt.ShiftModifier) && own.anchorRow >= 0) {
            const range = []
            for (let r = Math.min(own.anchorRow, row); r <= Math.max(own.anchorRow, row); ++r)
                range.push(r)
            own.picked = range
        } else {
            own.picked = [row]
            own.anchorRow = row
        }
        // The current row follows the click; only a row reached by the
        // arrow keys is picked for that alone.
        own.clicking = true
        list.currentIndex = row
        own.clicking = false
        own.errorText = ""
        const files = own.picked.filter(r => !folderModel.isFolder(r))
        if (own.picked.length === 1 && files.length === 1)
            nameField.text = folderModel.get(row, "fileName")
        else if (own.picked.length > 1 && !chooser.saving)
            nameField.text = ""
    }

    // A double click or Enter on a row: a folder opens, a file is chosen.
    function activate(row) {
        if (row < 0 || row >= folderModel.count)
            return
        if (folderModel.isFolder(row)) {
            own.openFolder(folderModel.get(row, "fileUrl"))
            return
        }
        own.picked = [row]
        nameField.text = folderModel.get(row, "fileName")
        own.acceptChoice()
    }

    // Takes the typed or picked choice. Saving onto a file asks first, unless
    // `agreed` is the address of the file it replaces (the user just agreed
    // to that one).
    function acceptChoice(agreed) {
        own.errorText = ""
        const files = own.picked.filter(r => !folderModel.isFolder(r)).sort((a, b) => a - b)
        if (chooser.several && files.length > 1) {
            own.done(files.map(r => folderModel.get(r, "fileUrl")), "")
            return
        }
        // The row picked, by its address: its name as shown may not be the
        // name it has (one that is no valid UTF-8).
        if (!chooser.saving && files.length === 1 && nameField.text === folderModel.get(files[0], "fileName")) {
            own.done([folderModel.get(files[0], "fileUrl")], "")
            return
        }
        if (nameField.text === "") {
            if (own.picked.length === 1 && folderModel.isFolder(own.picked[0]))
                own.openFolder(folderModel.get(own.picked[0], "fileUrl"))
            return
        }
        const target = FileChooserFiles.resolve(nameField.text, chooser.currentFolder,
                                                chooser.saving ? chooser.defaultSuffix : "")
        if (target.blank) {
            own.errorText = "Geef het bestand een naam; spaties alleen zijn geen naam."
            return
        }
        if (target.refused !== undefined) {
            own.errorText = target.refused
            return
        }
        if (target.folder !== undefined) {
            own.openFolder(target.folder)
            nameField.text = ""
            return
        }
        if (target.url === undefined)
            return
        if (!target.parentExists) {
            own.errorText = "De map bestaat niet (meer)."
            return
        }
        if (!chooser.saving) {
            if (!target.exists) {
                own.errorText = chooser.nameOf(target.url) + " bestaat niet."
                return
            }
            own.done([target.url], "")
            return
        }
        // The question names the file that will be replaced, a link
        // followed all the way; a link that leads nowhere replaces nothing.
        if (target.exists && target.replacedUrl.toString() !== agreed) {
            own.pendingFile = target.url
            replaceQuestion.path = target.replaced
            replaceQuestion.agreedUrl = target.replacedUrl.toString()
            replaceQuestion.open()
            return
        }
        own.done([target.url], target.exists ? target.replacedUrl : "")
    }

    function done(files, agreed) {
        own.chose = true
        // The folder of the choice (a typed path may lie elsewhere).
        const folder = FileChooserFiles.parentFolder(files[0])
        own.choice = { files: files, folder: folder, agreed: agreed === undefined ? "" : agreed }
        own.close()
    }

    // Names read as the file system's bytes: one that is no valid UTF-8
    // is listed too, and its row's address reaches that very file.
    FolderEntries {
        id: folderModel
        folder: chooser.currentFolder
        nameFilters: own.patterns()
    }

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            BarIconButton {
                objectName: "fileChooserUp"
                symbol: "arrow_up"
                tip: "Bovenliggende map"
                onTriggered: own.openFolder(FileChooserFiles.parentFolder(chooser.currentFolder))
            }
            BarIconButton {
                objectName: "fileChooserHome"
                symbol: "folder"
                tip: "Persoonlijke map"
                onTriggered: own.openFolder(FileChooserFiles.homeFolder())
            }
            // The folder shown, as its path; a path typed here and Enter opens it.
            TextField {
                id: folderField
                Keys.onShortcutOverride: event => own.takeEscape(event)
                Keys.onEscapePressed: own.reject()
                objectName: "fileChooserFolder"
                Layout.fillWidth: true
                selectByMouse: true
                Accessible.name: "Map"
                onAccepted: {
                    const target = FileChooserFiles.resolve(text, chooser.currentFolder, "")
                    if (target.folder !== undefined)
                        own.openFolder(target.folder)
                    else
                        own.errorText = "De map bestaat niet (meer)."
                }
            }
        }

        ListView {
            id: list
            Keys.onShortcutOverride: event => own.takeEscape(event)
            Keys.onEscapePressed: own.reject()
            objectName: "fileDialogListView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: folderModel
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            // Tab reaches the rows; the arrow keys then walk them.
            activeFocusOnTab: true
            ScrollBar.vertical: ScrollBar {}
            onCurrentIndexChanged: {
                if (!own.clicking && currentIndex >= 0 && own.picked.indexOf(currentIndex) < 0)
                    own.pick(currentIndex, Qt.NoModifier)
            }
            // Enter on several chosen rows takes them all.
            Keys.onReturnPressed: own.picked.length > 1 ? own.acceptChoice() : own.activate(currentIndex)
            Keys.onEnterPressed: own.picked.length > 1 ? own.acceptChoice() : own.activate(currentIndex)

            delegate: ItemDelegate {
                id: row
                required property int index
                required property string fileName
                required property url fileUrl
                required property bool fileIsDir
                required property var fileSize
                required property var fileModified
                readonly property url file: fileUrl

                objectName: "fileDialogDelegate" + index
                width: ListView.view.width
                height: 36
                padding: 0
                leftPadding: 8
                rightPadding: 8
                highlighted: own.picked.indexOf(index) >= 0
                focusPolicy: Qt.NoFocus

                contentItem: RowLayout {
                    spacing: 10
                    Symbol {
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        name: row.fileIsDir ? "folder" : "document"
                        size: 20
                        color: row.fileIsDir ? Theme.secondary : Theme.surfaces.muted
                    }
                    Label {
                        objectName: "fileChooserName"
                        Layout.fillWidth: true
                        text: row.fileName
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                    }
                    Label {
                        objectName: "fileChooserSize"
                        Layout.preferredWidth: 80
                        horizontalAlignment: Text.AlignRight
                        text: row.fileIsDir ? "" : FileChooserFiles.sizeText(row.fileSize)
                        textFormat: Text.PlainText
                        opacity: 0.75
                    }
                    Label {
                        Layout.preferredWidth: 130
                        horizontalAlignment: Text.AlignRight
                        text: FileChooserFiles.dateText(row.fileModified)
                        textFormat: Text.PlainText
                        opacity: 0.75
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: mouse => {
                        list.forceActiveFocus()
                        own.pick(row.index, mouse.modifiers)
                    }
                    onDoubleClicked: own.activate(row.index)
                }
            }

            Label {
                objectName: "fileChooserEmpty"
                readonly property bool readable: FileChooserFiles.folderReadable(chooser.currentFolder)
                anchors.centerIn: parent
                visible: folderModel.count === 0
                text: readable ? "Deze map is leeg." : "Geen toestemming om deze map te lezen."
                opacity: 0.6
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Label {
                text: "Bestandsnaam"
            }
            TextField {
                id: nameField
                Keys.onShortcutOverride: event => own.takeEscape(event)
                Keys.onEscapePressed: own.reject()
                objectName: "fileNameTextField"
                Layout.fillWidth: true
                selectByMouse: true
                Accessible.name: "Bestandsnaam"
                placeholderText: own.picked.length > 1 ? own.picked.length + " bestanden gekozen" : ""
                onTextEdited: {
                    own.errorText = ""
                    if (!chooser.saving)
                        own.picked = []
                }
                Keys.onReturnPressed: own.acceptChoice()
                Keys.onEnterPressed: own.acceptChoice()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "fileChooserError"
                Layout.fillWidth: true
                text: own.errorText
                textFormat: Text.PlainText
                color: Theme.error
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "fileChooserFilter"
                text: chooser.nameFilters.join(", ")
                textFormat: Text.PlainText
                opacity: 0.75
            }
        }

        Shortcut {
            sequence: "Ctrl+L"
            enabled: own.visible
            onActivated: {
                nameField.forceActiveFocus()
                nameField.selectAll()
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "fileChooserCancel"
            text: "Annuleren"
            flat: true
            // One role for both buttons keeps them in this order, "Annuleren"
            // first, as in the program's other dialogs.
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: own.reject()
        }
        Button {
            objectName: "fileChooserAccept"
            text: chooser.saving ? "Opslaan" : "Openen"
            flat: true
            enabled: nameField.text !== "" || own.picked.length > 0
            // Not the accept role: the dialog would close before the
            // choice is checked (and the replace question asked).
            DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
            onClicked: own.acceptChoice()
        }
    }

    ReplaceQuestion {
        id: replaceQuestion
        parent: Overlay.overlay
        objectName: "fileChooserReplaceQuestion"
        // The file agreed to, looked up again once the question has gone: a
        // link may lead elsewhere by now, and then the question comes again
        // for the file it leads to.
        property string agreed: ""
        // The address of the file the question names.
        property string agreedUrl: ""
        onReplace: {
            if (visible)
                agreed = agreedUrl
            else
                own.acceptChoice(agreedUrl)
        }
        onClosed: {
            if (agreed === "")
                return
            const path = agreed
            agreed = ""
            own.acceptChoice(path)
        }
        // Back to the chooser, with the name as it was.
        onKeep: nameField.forceActiveFocus()
    }
}
