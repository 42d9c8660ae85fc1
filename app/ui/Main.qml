// The root of the program's window: runs start-up, then shows the application.
// The desktop program reads `ready`, `fatalError` and `screenName`.
import QtQuick
import Folvane

Item {
    id: root

    required property list<string> arguments
    readonly property bool ready: startup.ready
    readonly property string fatalError: startup.fatalError
    readonly property string screenName: app.item ? app.item.screenName : ""

    anchors.fill: parent

    AppStartup {
        id: startup
    }

    Component.onCompleted: startup.run(root.arguments, root.Window.window)

    Loader {
        id: app
        anchors.fill: parent
        active: startup.ready
        sourceComponent: PdfApp {
            startError: startup.startError
            initialPath: startup.initialPath
        }
    }

    // The fingerprint question of the signature library, for the whole window.
    PresencePromptView {}
}
