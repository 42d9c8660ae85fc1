// The application: the theme of every screen and the route stack that starts
// with the home screen.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Pane {
    id: app

    required property string startError
    required property string initialPath
    readonly property string screenName: routeStack.currentItem ? routeStack.currentItem.objectName : ""

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.surfaces.panel
    Material.foreground: Theme.onSurface
    font.family: Theme.fontFamily
    font.capitalization: Font.MixedCase
    padding: 0
    background: Rectangle {
        color: Theme.surfaces.background
    }

    StackView {
        id: routeStack
        anchors.fill: parent
        initialItem: HomeScreen {
            objectName: "home"
            startError: app.startError
            initialPath: app.initialPath
            routes: routeStack
            notices: noticeQueue
        }

        // The viewer fades in over 260 ms and out over 160 ms; the screen
        // below stays alive.
        pushEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 260; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            PauseAnimation { duration: 260 }
        }
        popEnter: Transition {
            PauseAnimation { duration: 160 }
        }
        popExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.OutCubic }
        }
        // A notice shown over the screen that goes stays its full time over
        // the one that comes (a document opened at start).
        onCurrentItemChanged: noticeQueue.restartShown()
    }

    // Whether the window has drawn the application since it showed.
    property bool drawn: false
    Connections {
        target: app.Window.window
        enabled: app.visible && !app.drawn
        function onFrameSwapped() { app.drawn = true }
    }

    NoticeQueue {
        id: noticeQueue
        // A notice's time runs only while the window shows it: not before
        // the window has drawn the application, nor while it is hidden or
        // minimised.
        inView: app.visible && app.drawn && app.Window.visibility !== Window.Hidden
                && app.Window.visibility !== Window.Minimized
        // What the program has to say once of its own folders, when the
        // application shows: while start-up still runs it is built but
        // hidden, and a notice would run out unseen.
        function showSetAside() {
            if (!app.visible)
                return
            for (const text of SetAsideNotices.take())
                noticeQueue.show(text)
        }
        Component.onCompleted: showSetAside()
    }
    onVisibleChanged: noticeQueue.showSetAside()
    Connections {
        target: SetAsideNotices
        function onAdded() { noticeQueue.showSetAside() }
    }

    NoticeBar {
        queue: noticeQueue
        z: 10
    }

    // Asked for by the core while a document prints. Until the first request
    // builds it, its holder stands in for the print dialog, so requests are
    // taken; the dialog then takes its place and shows the waiting request.
    OnDemand {
        id: printDialog
        source: Qt.resolvedUrl("print/PrintDialog.qml")
        wanted: PrintDialogService.asking
        Component.onCompleted: PrintDialogService.attachDialog(printDialog)
        Component.onDestruction: PrintDialogService.detachDialog(printDialog)
    }
    OnDemand {
        source: Qt.resolvedUrl("print/PrintProgressDialog.qml")
        wanted: PrintDialogService.printing
    }

    // The sign-in and name dialogs the account gate asks for.
    AccountDialogs {}
    CommentDialogHost {}
}
