// Opens the comment dialogs that the comment layer and panel ask for, over
// the whole window.
import QtQuick
import Folvane

Item {
    id: host

    Connections {
        target: CommentDialogs
        function onDialogRequested(model) {
            const dialog = Qt.createComponent("CommentDialog.qml").createObject(host, { model: model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
    }
}
