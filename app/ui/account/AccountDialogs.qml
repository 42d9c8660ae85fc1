// Opens the account dialogs that AccountGate asks for, over the whole window.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: host

    Connections {
        target: AccountGate
        function onSignInRequested(model) {
            const dialog = Qt.createComponent("SignInDialog.qml").createObject(host, { model: model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
        function onNameRequested(model) {
            const dialog = Qt.createComponent("NameDialog.qml").createObject(host, { model: model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
    }
}
