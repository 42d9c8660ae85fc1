// The file dialog of the open flow: one PDF, asked for a ticket of the flow.
import QtQuick
import Folvane

FileChooser {
    id: fileDialog

    property int ticket: 0

    function ask(ticket, title) {
        fileDialog.ticket = ticket
        fileDialog.title = title
        open()
    }

    objectName: "openFileDialog"
}
