// The root of the program's window: runs start-up, then shows the application.
// The desktop program reads `ready`, `fatalError` and `screenName`.
import QtQuick
import QtQuick.Controls.Material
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

    Component.onCompleted: {
        startup.run(root.arguments, root.Window.window)
        styleWindow(root.Window.window)
    }

    // Qt's own dialogs on the window (choosing a file or a colour) and every
    // stock control there take the program's theme and accent.
    function styleWindow(window) {
        if (!window)
            return
        const style = window.Material
        style.theme = Qt.binding(() => Theme.dark ? Material.Dark : Material.Light)
        style.primary = Qt.binding(() => Theme.primary)
        style.accent = Qt.binding(() => Theme.secondary)
        style.background = Qt.binding(() => Theme.surfaces.panel)
        style.foreground = Qt.binding(() => Theme.onSurface)
    }

    Loader {
        id: app
        anchors.fill: parent
        // Built while the core loads; the window shows it once start-up is ready.
        active: startup.prepared
        visible: startup.ready
        sourceComponent: PdfApp {
            startError: startup.startError
            initialPath: startup.initialPath
        }
    }

    // The fingerprint question of the signature library, for the whole window.
    OnDemand {
        source: Qt.resolvedUrl("signatures/PresencePromptView.qml")
        wanted: PresencePrompt.prompting
    }
}
