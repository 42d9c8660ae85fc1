// The file dialog of the open flow: one PDF, asked for a ticket of the flow.
import QtQuick
import QtQuick.Dialogs

FileDialog {
    id: fileDialog

    property int ticket: 0

    function ask(ticket, title) {
        fileDialog.ticket = ticket
        fileDialog.title = title
        open()
    }

    fileMode: FileDialog.OpenFile
    nameFilters: ["PDF (*.pdf)"]
}
