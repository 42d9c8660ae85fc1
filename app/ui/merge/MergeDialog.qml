// "PDF's samenvoegen": joins the open document and other PDFs, in the order
// the user drags them into, into one new document. Files are added by
// dropping them anywhere on the dialog or through the file dialog. Its state
// (a MergeDialogState) decides everything; a click outside does not close it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    required property QtObject mergeState

    objectName: "mergeDialog"
    width: Overlay.overlay ? Math.min(620, Overlay.overlay.width - 48) : 620
    height: Overlay.overlay ? Math.min(720, Overlay.overlay.height - 48) : 640
    closePolicy: mergeState.merging ? Popup.NoAutoClose : Popup.CloseOnEscape
    padding: 20
    onClosed: {
        fileDialog.close()
        passwordDialog.close()
        mergeState.close()
    }

    Connections {
        target: dialog.mergeState
        function onPasswordRequested(ticket, retry) { passwordDialog.ask(ticket, retry) }
    }
    Connections {
        target: dialog.mergeState.picker
        function onFilesRequested(ticket, title, extension, multiple) {
            fileDialog.ticket = ticket
            fileDialog.title = title
            fileDialog.fileMode = multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
            fileDialog.openIn(dialog.mergeState.picker.startFolder())
        }
    }

    FileChooser {
        id: fileDialog
        objectName: "mergeFileDialog"
        property int ticket: 0
        onAccepted: dialog.mergeState.picker.answerFiles(ticket, selectedFiles)
        onRejected: dialog.mergeState.picker.cancelFiles(ticket)
    }

    PasswordDialog {
        id: passwordDialog
        onAnswered: (ticket, password) => dialog.mergeState.answerPassword(ticket, password)
        onCancelled: ticket => dialog.mergeState.cancelPassword(ticket)
    }

    header: RowLayout {
        spacing: 8
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 16
            text: "PDF's samenvoegen"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        BarButton {
            objectName: "merge-close"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            symbol: "close"
            tip: "Sluiten"
            enabled: !dialog.mergeState.merging
            onClicked: dialog.mergeState.cancel()
        }
    }

    // The whole dialog takes dropped files.
    DropArea {
        objectName: "merge-drop"
        parent: dialog.contentItem.parent
        anchors.fill: parent
        enabled: !dialog.mergeState.merging
        onEntered: drag => {
            drag.accept(Qt.CopyAction)
            dialog.mergeState.dragOver = true
        }
        onExited: dialog.mergeState.dragOver = false
        onDropped: drop => {
            drop.accept(Qt.CopyAction)
            dialog.mergeState.drop(drop.urls)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Sleep de bestanden in de gewenste volgorde. Je krijgt een nieuw document; de originele bestanden blijven ongewijzigd."
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
        }

        Label {
            objectName: "merge-kept"
            Layout.fillWidth: true
            text: "Bladwijzers, koppelingen, paginalabels, formulieren en bijlagen gaan mee. Documenteigenschappen, tags, lagen, scripts, artikelen en weergave-instellingen niet, en handtekeningen vervallen."
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
        }

        Label {
            objectName: "merge-unprotected"
            Layout.fillWidth: true
            visible: dialog.mergeState.anyProtected
            text: "Het samengevoegde document krijgt geen wachtwoord: wie het bestand heeft, kan het openen."
            wrapMode: Text.Wrap
            color: Theme.error
        }

        ListView {
            id: list
            objectName: "merge-list"
            readonly property real rowPitch: 76 + spacing
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 80
            clip: true
            spacing: 8
            interactive: false
            model: dialog.mergeState
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            WheelHandler {
                onWheel: event => {
                    const step = event.angleDelta.y !== 0 ? event.angleDelta.y : event.pixelDelta.y
                    list.contentY = Math.max(0, Math.min(list.contentHeight - list.height, list.contentY - step))
                }
            }
            moveDisplaced: Transition { NumberAnimation { properties: "y"; duration: 160 } }

            delegate: Item {
                id: slot
                required property int index
                required property int key
                required property string name
                required property string pagesText
                required property bool current
                required property int handle
                required property real pageWidth
                required property real pageHeight
                required property real thumbHeight

                objectName: "merge-entry-" + index
                width: list.width
                height: 76
                z: drag.active ? 10 : 0

                Rectangle {
                    id: tile
                    width: slot.width
                    height: slot.height
                    radius: 12
                    color: Theme.surfaces.panel
                    border.width: 1
                    border.color: slot.current ? Qt.rgba(0x1F / 255, 0x9E / 255, 0x7A / 255, 0.5) : Theme.surfaces.border
                    PageShadow {
                        anchors.fill: parent
                        visible: drag.active
                        radius: 12
                        z: -1
                    }

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        anchors.rightMargin: 8
                        spacing: 10
                        Symbol {
                            name: "drag_indicator"
                            size: 20
                            color: Theme.surfaces.muted
                        }
                        Label {
                            text: slot.index + 1
                            textFormat: Text.PlainText
                            font.weight: Font.DemiBold
                            Layout.preferredWidth: 18
                            horizontalAlignment: Text.AlignHCenter
                        }
                        Rectangle {
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: slot.thumbHeight
                            color: "white"
                            border.width: 1
                            border.color: Theme.surfaces.border
                            FirstPageThumb {
                                objectName: "merge-thumb-" + slot.index
                                anchors.fill: parent
                                anchors.margins: 1
                                handle: slot.handle
                                pageWidth: slot.pageWidth
                                pageHeight: slot.pageHeight
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                objectName: "merge-name-" + slot.index
                                Layout.fillWidth: true
                                text: slot.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.weight: Font.DemiBold
                            }
                            Label {
                                objectName: "merge-pages-" + slot.index
                                Layout.fillWidth: true
                                text: slot.pagesText
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.surfaces.muted
                                font.pixelSize: 12
                            }
                        }
                        BarButton {
                            objectName: "merge-remove-" + slot.index
                            symbol: "close"
                            tip: "Uit de lijst halen"
                            enabled: dialog.mergeState.canRemove
                            onClicked: dialog.mergeState.remove(slot.key)
                        }
                    }

                    DragHandler {
                        id: drag
                        yAxis.enabled: true
                        xAxis.enabled: false
                        dragThreshold: 2
                        enabled: !dialog.mergeState.merging
                        onActiveChanged: {
                            if (active)
                                return
                            const to = Math.max(0, Math.min(list.count - 1,
                                                Math.round((slot.y + tile.y) / list.rowPitch)))
                            const from = slot.index
                            tile.y = 0
                            if (to !== from)
                                dialog.mergeState.reorder(from, to)
                        }
                    }
                }
            }
        }

        // The add zone.
        Item {
            id: addZone
            objectName: "merge-add"
            readonly property bool clickable: !dialog.mergeState.merging
            readonly property bool busy: dialog.mergeState.openingCount > 0
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Rectangle {
                anchors.fill: parent
                radius: 14
                color: dialog.mergeState.dragOver ? Qt.rgba(0x6B / 255, 0xE4 / 255, 0xBF / 255, 0.15)
                     : hover.hovered && addZone.clickable ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.04)
                     : "transparent"
            }
            DashedBorder {
                anchors.fill: parent
                radius: 14
                dash: 7
                gap: 6
                strokeWidth: dialog.mergeState.dragOver ? 2.0 : 1.4
                color: dialog.mergeState.dragOver ? "#1F9E7A" : Theme.surfaces.border
            }
            Row {
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator {
                    visible: addZone.busy
                    running: visible
                    width: 22
                    height: 22
                    anchors.verticalCenter: parent.verticalCenter
                }
                Symbol {
                    visible: !addZone.busy
                    name: "add_file"
                    size: 22
                    color: dialog.mergeState.dragOver ? "#1F9E7A" : Theme.surfaces.muted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    objectName: "merge-add-text"
                    anchors.verticalCenter: parent.verticalCenter
                    text: addZone.busy ? "Bezig met openen…"
                        : dialog.mergeState.dragOver ? "Laat los om toe te voegen"
                        : "Sleep PDF's hierheen of klik om te bladeren"
                    textFormat: Text.PlainText
                    color: dialog.mergeState.dragOver && !addZone.busy ? "#1F9E7A" : Theme.onSurface
                }
            }
            HoverHandler {
                id: hover
                cursorShape: addZone.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
            TapHandler {
                enabled: addZone.clickable
                onTapped: dialog.mergeState.browse()
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Label {
            objectName: "merge-status"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            text: dialog.mergeState.statusText
            textFormat: Text.PlainText
            color: Theme.surfaces.muted
        }
        Button {
            objectName: "merge-cancel"
            text: "Annuleren"
            flat: true
            enabled: !dialog.mergeState.merging
            onClicked: dialog.mergeState.cancel()
        }
        Button {
            objectName: "merge-run"
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            highlighted: true
            enabled: dialog.mergeState.canMerge
            onClicked: dialog.mergeState.merge()
            contentItem: Row {
                spacing: 8
                BusyIndicator {
                    visible: dialog.mergeState.merging
                    running: visible
                    width: 18
                    height: 18
                    anchors.verticalCenter: parent.verticalCenter
                }
                Symbol {
                    visible: !dialog.mergeState.merging
                    name: "merge"
                    size: 18
                    color: Theme.onPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    text: "Samenvoegen"
                    color: Theme.onPrimary
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    // The dialog's floating notice.
    Rectangle {
        objectName: "merge-notice"
        parent: dialog.contentItem.parent
        z: 20
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        width: Math.min(parent.width - 32, notice.implicitWidth + 32)
        height: notice.implicitHeight + 20
        radius: 10
        color: Theme.tooltipBackground
        visible: dialog.mergeState.notice !== ""
        Label {
            id: notice
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.parent ? parent.parent.width - 64 : implicitWidth)
            text: dialog.mergeState.notice
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.tooltipText
        }
    }
}
