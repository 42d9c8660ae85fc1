// The signature library beside the document (296 pixels wide, with a close
// button when `closable`) or, `compact`, in a bottom sheet. A lock stands in
// front until the identity check says yes.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Rectangle {
    id: panel

    property var session: null
    property var notices: null
    property bool compact: false
    property bool closable: false
    readonly property alias model: panelModel

    signal closeRequested()
    signal sheetCloseRequested()

    implicitWidth: compact ? content.implicitWidth : 296
    implicitHeight: content.implicitHeight + 32
    color: compact ? "transparent" : Theme.surfaces.panel

    SignPanelLogic {
        id: panelModel
        padParent: panel
        session: panel.session
        notices: panel.notices
        compact: panel.compact
        onCloseSheet: panel.sheetCloseRequested()
    }

    // The border line on the left of the side panel.
    Rectangle {
        visible: !panel.compact
        width: 1
        height: parent.height
        color: Theme.surfaces.border
    }

    // The question is asked as soon as the panel shows.
    Component.onCompleted: Qt.callLater(panelModel.start)

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: "Handtekeningen"
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: "sign-panel-close"
                visible: panel.closable
                contentItem: Symbol { name: "close"; size: 20; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: "Paneel sluiten"
                onClicked: panel.closeRequested()
            }
        }

        // The lock.
        ColumnLayout {
            objectName: "sign-locked"
            visible: !panelModel.open
            Layout.fillWidth: true
            Layout.topMargin: 24
            spacing: 14
            Symbol { Layout.alignment: Qt.AlignHCenter; name: "lock"; size: 40; color: Theme.surfaces.muted }
            Label {
                objectName: "sign-lock-text"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Je handtekeningen zijn beveiligd. Bevestig met je vingerafdruk of je wachtwoord om ze te zien."
            }
            Label {
                objectName: "sign-lock-error"
                visible: panelModel.error !== ""
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: panelModel.error
                color: Theme.error
            }
            FilledButton {
                id: unlockButton
                objectName: "sign-unlock"
                Layout.alignment: Qt.AlignHCenter
                text: "Ontgrendelen"
                symbol: panelModel.busy ? "" : "fingerprint"
                enabled: !panelModel.busy
                onClicked: panelModel.unlock()
                BusyIndicator {
                    visible: panelModel.busy
                    running: visible
                    width: 20
                    height: 20
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        // The library.
        ColumnLayout {
            objectName: "sign-open"
            visible: panelModel.open && panelModel.permitted
            Layout.fillWidth: true
            spacing: 10

            Label {
                objectName: "sign-hint"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: panelModel.hint
                color: panelModel.hintIsError ? Theme.error : Theme.surfaces.muted
            }

            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: !panel.compact
                Layout.preferredHeight: cards.implicitHeight
                contentHeight: cards.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: cards
                    width: parent.width
                    spacing: 10

                    Repeater {
                        model: panelModel
                        delegate: SignatureCard {
                            width: cards.width
                            onTapped: panelModel.tapCard(index)
                            onDeleteAsked: {
                                deleteDialog.signatureId = signatureId
                                deleteDialog.title = panelModel.deleteTitle(index)
                                deleteDialog.open()
                            }
                        }
                    }

                    // The card for a new signature.
                    Item {
                        objectName: "sign-new"
                        width: cards.width
                        height: 64
                        DashedBorder {
                            anchors.fill: parent
                            color: Theme.surfaces.border
                            radius: 12
                            dash: 6
                            gap: 5
                            strokeWidth: 1.4
                        }
                        Row {
                            anchors.centerIn: parent
                            spacing: 8
                            Symbol { name: "plus"; size: 20; color: Theme.onSurface; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: "Nieuwe handtekening"; anchors.verticalCenter: parent.verticalCenter }
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: panelModel.tapNew()
                        }
                    }
                }
            }

            AccountLine {
                Layout.fillWidth: true
                permission: 0
            }
        }

        // Keeps the lock below the header.
        Item {
            visible: !panelModel.open && !panel.compact
            Layout.fillHeight: true
        }
    }

    SignatureDeleteDialog {
        id: deleteDialog
        onAccepted: panelModel.confirmDelete(signatureId)
    }
}
