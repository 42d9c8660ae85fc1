// Opens the account dialogs that AccountGate asks for, over the whole window.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: host

    Connections {
        target: AccountGate
        function onSignInRequested(model) {
            const dialog = signInComponent.createObject(host, { model: model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
        function onNameRequested(model) {
            const dialog = nameComponent.createObject(host, { model: model })
            dialog.closed.connect(() => dialog.destroy())
            dialog.open()
        }
    }
    Component {
        id: signInComponent
        SignInDialog {}
    }
    Component {
        id: nameComponent
        NameDialog {}
    }
}
