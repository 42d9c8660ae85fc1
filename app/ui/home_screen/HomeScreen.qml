// The first screen: a short welcome, the drop zone that also opens the file
// dialog, and the recent files. It reports a failed engine start and opens
// the PDF named on the command line. Every way of opening ends in the open flow.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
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
        onFileRequested: (ticket, title) => fileDialog.ask(ticket, title)
        onPasswordRequested: (ticket, retry) => passwordDialog.ask(ticket, retry)
        onViewerRequested: (ticket, document) => home.routes.push(viewer, { document: document, ticket: ticket, unsaved: document.unsaved })
        onFlowFinished: recent.reload()
    }

    Component.onCompleted: {
        recent.reload()
        firstFrame.enabled = true
    }
    Component.onDestruction: flow.shown = false

    // The start-error notice and the initial open happen once, after the first frame.
    Connections {
        id: firstFrame
        target: home.Window.window
        enabled: false
        function onFrameSwapped() {
            firstFrame.enabled = false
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

    FileDialog {
        id: fileDialog
        property int ticket: 0
        function ask(ticket, title) {
            fileDialog.ticket = ticket
            fileDialog.title = title
            open()
        }
        fileMode: FileDialog.OpenFile
        nameFilters: ["PDF (*.pdf)"]
        onAccepted: flow.answerFile(ticket, selectedFile)
        onRejected: flow.cancelFile(ticket)
    }

    PasswordDialog {
        id: passwordDialog
        onAnswered: (ticket, password) => flow.answerPassword(ticket, password)
        onCancelled: ticket => flow.cancelPassword(ticket)
    }

    Component {
        id: viewer
        ViewerScreen {
            objectName: "viewer"
            onDone: ticket => flow.viewerLeft(ticket)
            onOpenRequested: document => flow.showDocument(document)
        }
    }
}
