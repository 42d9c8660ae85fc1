// Opens the settings dialog over the window this item is in: `showSettings`
// returns the dialog; `settingsClosed` follows when it has closed. The
// viewer's more menu and SettingsButton use it.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: opener

    signal settingsClosed()

    visible: false
    width: 0
    height: 0


    function showSettings() {
        const window = opener.Window.window
        const dialog = Qt.createComponent("SettingsDialog.qml").createObject(window ? window.contentItem : opener)
        dialog.closed.connect(function () {
            // Also emitted while the window itself goes away.
            if (dialog && typeof dialog.destroy === "function")
                dialog.destroy()
            opener.settingsClosed()
        })
        dialog.open()
        return dialog
    }
}
