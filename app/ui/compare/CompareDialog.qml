// Compares the open document, with its pending edits, against a newer PDF
// the user picks, and shows both side by side. Fills the whole window; the
// file dialog opens as soon as the dialog is shown. The open document is
// never changed: the comparison works on a copy.
//
// Opened by the viewer with its editing session:
//     compareDialogComponent.createObject(window.contentItem, { session: session }).open()
// (the parent item gives the dialog its size: it fills it)
// It destroys itself once closed and emits `finished` first.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Folvane

Popup {
    id: dialog

    property alias session: compareState.session
    property alias compareState: compareState
    // Closing destroys the dialog (it was made for one showing).
    property bool destroyOnClose: true
    signal finished()

    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 0

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.surfaces.background
    Material.foreground: Theme.onSurface
    font.family: Theme.fontFamily
    font.capitalization: Font.MixedCase

    background: Rectangle { color: Theme.surfaces.background }

    CompareDialogState {
        id: compareState
        onPasswordRequested: (ticket, retry) => passwordDialog.ask(ticket, retry)
    }

    Connections {
        target: compareState.picker
        function onFilesRequested(ticket, title, extension, multiple) {
            fileDialog.ticket = ticket
            fileDialog.title = title
            fileDialog.fileMode = multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
            fileDialog.openIn(compareState.picker.startFolder())
        }
    }

    // After the first frame the picker opens by itself.
    onOpened: Qt.callLater(compareState.run)
    onClosed: {
        fileDialog.close()
        passwordDialog.close()
        compareState.close()
        finished()
        if (destroyOnClose)
            dialog.destroy()
    }

    FileChooser {
        id: fileDialog
        objectName: "compareFileDialog"
        property int ticket: 0
        onAccepted: compareState.picker.answerFiles(ticket, selectedFiles)
        onRejected: compareState.picker.cancelFiles(ticket)
    }

    PasswordDialog {
        id: passwordDialog
        onAnswered: (ticket, password) => compareState.answerPassword(ticket, password)
        onCancelled: ticket => compareState.cancelPassword(ticket)
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.margins: 12
            spacing: 8
            BarButton {
                objectName: "sluiten"
                symbol: "back"
                tip: "Vergelijking sluiten"
                onClicked: dialog.close()
            }
            Label {
                Layout.fillWidth: true
                text: "PDF’s vergelijken"
                font.pointSize: 20
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Button {
                objectName: "kiezen"
                flat: true
                enabled: !compareState.busy
                onClicked: compareState.run()
                contentItem: Row {
                    spacing: 6
                    Symbol {
                        name: "folder"
                        size: 18
                        color: Theme.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: compareState.busy ? 0.35 : 1
                    }
                    Label {
                        text: compareState.result ? "Andere PDF…" : "PDF kiezen…"
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        opacity: compareState.busy ? 0.35 : 1
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: visible ? 8 : 0
            spacing: 4
            visible: compareState.busy || compareState.error !== ""
                     || (!!compareState.result && (compareState.result.hasBlankPages || !compareState.result.hasChanges))
            ProgressBar {
                Layout.fillWidth: true
                visible: compareState.busy
                indeterminate: true
            }
            Label {
                objectName: "status"
                visible: compareState.busy
                text: compareState.status
                textFormat: Text.PlainText
                font.pointSize: 12
            }
            Label {
                objectName: "fout"
                Layout.fillWidth: true
                visible: compareState.error !== ""
                text: compareState.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Material.color(Material.Red)
            }
            Label {
                objectName: "blancoNotitie"
                Layout.fillWidth: true
                visible: !!compareState.result && compareState.result.hasBlankPages
                text: "Pagina’s zonder leesbare tekst worden wel getoond. Gebruik eerst Tekst herkennen (OCR) voor scans."
                wrapMode: Text.Wrap
                font.pointSize: 12
                color: Theme.surfaces.muted
            }
            Label {
                objectName: "geenVerschillen"
                visible: !!compareState.result && !compareState.result.hasChanges
                text: compareState.result && compareState.result.hasBlankPages
                      ? "Geen tekstverschillen gevonden in de leesbare tekst." : "Geen tekstverschillen gevonden."
                textFormat: Text.PlainText
                font.pointSize: 12
                color: Theme.surfaces.muted
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "leeg"
                anchors.centerIn: parent
                visible: !compareState.result
                text: compareState.busy ? "De vergelijking wordt voorbereid…" : "Kies een PDF om te vergelijken."
                textFormat: Text.PlainText
                color: Theme.surfaces.muted
            }

            // A new view for each comparison: its state starts afresh.
            Loader {
                id: pagesLoader
                objectName: "pagina's"
                anchors.fill: parent
                property var shownComparison: null
                sourceComponent: null
                Connections {
                    target: compareState
                    function onResultChanged() {
                        pagesLoader.sourceComponent = null
                        pagesLoader.shownComparison = compareState.result
                        if (pagesLoader.shownComparison)
                            pagesLoader.sourceComponent = pagesComponent
                    }
                }
            }
            Component {
                id: pagesComponent
                ComparisonPages {
                    objectName: "pages"
                    comparison: pagesLoader.shownComparison
                }
            }
        }
    }
}
