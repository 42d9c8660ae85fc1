// The first screen: a short welcome, the drop zone that also opens the file
// dialog, and the recent files. It reports a failed engine start and opens
// the PDF named on the command line. Every way of opening ends in the open flow.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: home

    required property string startError
    required property string initialPath
    required property StackView routes
    required property NoticeQueue notices

    readonly property bool wide: width >= 720
    property bool dragging: false
    readonly property bool onTop: StackView.status === StackView.Active

    RecentFilesModel {
        id: recent
        onRemoveFailed: message => home.notices.show(message)
    }

    OpenFlowController {
        id: flow
        onNotice: text => home.notices.show(text)
        onFileRequested: (ticket, title) => fileDialog.make().ask(ticket, title)
        onPasswordRequested: (ticket, retry) => passwordDialog.make().ask(ticket, retry)
        onViewerRequested: (ticket, document) => home.showViewer(ticket, document)
        onFlowFinished: recent.reload()
    }

    Component.onCompleted: recent.reload()
    Component.onDestruction: flow.shown = false

    // The start-error notice and the initial open happen once, after the
    // first frame that shows the home screen (it is built while start-up
    // still runs, and shown once start-up is done).
    property bool firstFrameSeen: false
    Connections {
        target: home.Window.window
        enabled: home.visible && !home.firstFrameSeen
        function onFrameSwapped() {
            home.firstFrameSeen = true
            home.viewer = Qt.createComponent(home.viewerSource, Component.Asynchronous)
            if (home.startError !== "")
                home.notices.show("PDF-engine kon niet starten: " + home.startError)
            else if (home.initialPath !== "")
                flow.openPath(home.initialPath)
        }
    }

    Shortcut {
        sequence: "Ctrl+O"
        enabled: home.onTop
        onActivated: flow.pick()
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: page.implicitHeight
        boundsBehavior: Flickable.DragAndOvershootBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: page
            width: scroller.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: home.wide ? 32 : 16
                Layout.rightMargin: home.wide ? 24 : 10
                Layout.topMargin: home.wide ? 20 : 12
                spacing: 4

                PdfLogo {
                    size: 26
                }
                Item {
                    Layout.fillWidth: true
                }
                SettingsButton {}
                AccountButton {
                    compact: !home.wide
                }
            }

            UpdateNotice {
                Layout.fillWidth: true
            }

            ColumnLayout {
                id: main
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                Layout.maximumWidth: 760
                Layout.leftMargin: home.wide ? 32 : 16
                Layout.rightMargin: home.wide ? 32 : 16
                Layout.topMargin: home.wide ? 56 : 28
                Layout.bottomMargin: home.wide ? 48 : 24
                spacing: 0

                Label {
                    Layout.fillWidth: true
                    text: "Lezen, bewerken\nen ondertekenen."
                    font.pixelSize: home.wide ? 40 : 30
                    font.weight: Font.Bold
                    font.letterSpacing: -0.6
                    lineHeight: 1.1
                    color: Theme.onSurface
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: home.wide ? 14 : 10
                    text: "Open een PDF om te beginnen. Alles blijft op je eigen apparaat."
                    font.pixelSize: home.wide ? 16 : 15
                    wrapMode: Text.Wrap
                    color: Theme.surfaces.muted
                }
                DropZone {
                    Layout.fillWidth: true
                    Layout.topMargin: home.wide ? 32 : 22
                    Layout.preferredHeight: home.wide ? 300 : 260
                    dragging: home.dragging
                    onClicked: flow.pick()
                }
                RowLayout {
                    visible: recent.count > 0
                    Layout.fillWidth: true
                    Layout.topMargin: home.wide ? 40 : 28
                    Layout.bottomMargin: 12
                    Label {
                        text: "Recent"
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        font.letterSpacing: -0.1
                        color: Theme.onSurface
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    Label {
                        text: recent.count
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.surfaces.muted
                    }
                }
                RecentList {
                    visible: recent.count > 0
                    Layout.fillWidth: true
                    model: recent
                    onOpen: path => flow.openPath(path)
                    onRemove: path => recent.remove(path)
                }
            }
        }
    }

    // The whole screen takes dropped files.
    DropArea {
        anchors.fill: parent
        enabled: home.onTop
        onEntered: home.dragging = true
        onExited: home.dragging = false
        onDropped: drop => {
            home.dragging = false
            if (drop.hasUrls)
                flow.openDropped(drop.urls)
        }
    }

    // The open flow's dialogs, built when the flow first asks.
    OnDemand {
        id: fileDialog
        source: Qt.resolvedUrl("OpenFileDialog.qml")
    }
    Connections {
        target: fileDialog.object
        function onAccepted() { flow.answerFile(fileDialog.object.ticket, fileDialog.object.selectedFile) }
        function onRejected() { flow.cancelFile(fileDialog.object.ticket) }
    }

    OnDemand {
        id: passwordDialog
        source: Qt.resolvedUrl("../open_flow/PasswordDialog.qml")
    }
    Connections {
        target: passwordDialog.object
        function onAnswered(ticket, password) { flow.answerPassword(ticket, password) }
        function onCancelled(ticket) { flow.cancelPassword(ticket) }
    }

    // The viewer's types load in the background after the first frame (or
    // when a document opens before that), not before the home screen shows.
    readonly property url viewerSource: Qt.resolvedUrl("../viewer/ViewerScreen.qml")
    property Component viewer: null

    function showViewer(ticket, document) {
        // Waits for a load still under way; at once when it finished.
        if (!home.viewer || home.viewer.status !== Component.Ready)
            home.viewer = Qt.createComponent(home.viewerSource)
        const screen = home.routes.push(home.viewer, { document: document, ticket: ticket, unsaved: document.unsaved })
        screen.done.connect(ticket => flow.viewerLeft(ticket))
        screen.openRequested.connect(document => flow.showDocument(document))
    }
}
