// Opens the update dialog for a service over the window this item is in;
// `dialogClosed` follows when it has closed.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: opener

    signal dialogClosed()

    visible: false
    width: 0
    height: 0


    function show(updates) {
        const window = opener.Window.window
        const dialog = Qt.createComponent("UpdateDialog.qml").createObject(window ? window.contentItem : opener,
                                                    { updates: updates ? updates : AppUpdates })
        dialog.closed.connect(function () {
            // Also emitted while the window itself goes away.
            if (dialog && typeof dialog.destroy === "function")
                dialog.destroy()
            opener.dialogClosed()
        })
        dialog.open()
        return dialog
    }
}
