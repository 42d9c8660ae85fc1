// The save button: shown while the session has unsaved work or a save runs.
// Its left part saves (a progress circle and "Opslaan…" while busy, a count
// of pending items otherwise); its right part opens "Opslaan als…". The
// compact form shows the icon alone.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: save

    required property QtObject session
    required property QtObject commands
    property bool compact: false

    readonly property bool busy: !!save.session && save.session.busy
    readonly property bool shown: !!save.session && (save.session.dirty || save.busy)
    readonly property int pending: save.session ? save.session.pendingCount : 0
    readonly property bool saveLive: !save.busy && !!save.commands && save.commands.saveOffered === true
    readonly property bool saveAsLive: !save.busy && !!save.commands && save.commands.saveAsOffered === true
    readonly property alias menu: menu

    implicitHeight: 32
    implicitWidth: shown ? parts.implicitWidth : 0
    clip: true
    Behavior on implicitWidth {
        NumberAnimation { duration: 260; easing.type: Easing.OutCubic }
    }

    Row {
        id: parts
        visible: save.shown
        spacing: 1

        AbstractButton {
            id: left
            objectName: "saveButton"
            height: 32
            enabled: save.saveLive
            hoverEnabled: true
            focusPolicy: Qt.NoFocus
            leftPadding: 10
            rightPadding: save.compact ? 10 : 12
            onClicked: save.commands.save()
            background: Rectangle {
                color: Theme.accent
                radius: 9
                opacity: left.enabled || save.busy ? (left.down ? 0.85 : 1) : 0.5
                // Square right corners where the two parts meet.
                Rectangle {
                    anchors.right: parent.right
                    width: 9
                    height: parent.height
                    color: parent.color
                }
            }
            contentItem: Row {
                spacing: 8
                BusyIndicator {
                    objectName: "saveProgress"
                    visible: save.busy
                    running: save.busy
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    padding: 0
                    Material.accent: Theme.nearBlack
                }
                Symbol {
                    visible: !save.busy
                    anchors.verticalCenter: parent.verticalCenter
                    name: "save"
                    size: 18
                    color: Theme.nearBlack
                }
                Label {
                    objectName: "saveLabel"
                    visible: !save.compact
                    anchors.verticalCenter: parent.verticalCenter
                    text: save.busy ? "Opslaan…" : "Opslaan"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.nearBlack
                }
                Rectangle {
                    objectName: "pendingBadge"
                    visible: !save.compact && !save.busy && save.pending > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(16, count.implicitWidth + 10)
                    height: 16
                    radius: 8
                    color: Qt.rgba(Theme.nearBlack.r, Theme.nearBlack.g, Theme.nearBlack.b, 0.12)
                    Label {
                        id: count
                        objectName: "pendingCount"
                        anchors.centerIn: parent
                        text: save.pending
                        font.pixelSize: 12
                        color: Theme.nearBlack
                    }
                }
            }
            PlainToolTip {
                visible: left.hovered
                text: "Opslaan (Ctrl+S)"
            }
        }

        AbstractButton {
            id: right
            objectName: "saveAsArrow"
            width: Math.max(30, implicitWidth)
            height: 32
            enabled: !save.busy
            focusPolicy: Qt.NoFocus
            onClicked: menu.toggle()
            background: Rectangle {
                color: Theme.accent
                radius: 9
                opacity: right.enabled ? (right.down ? 0.85 : 1) : 0.5
                Rectangle {
                    anchors.left: parent.left
                    width: 9
                    height: parent.height
                    color: parent.color
                }
            }
            contentItem: Symbol {
                name: "drop_down"
                size: 18
                color: Theme.nearBlack
            }
        }
    }

    ToolbarMenu {
        id: menu
        objectName: "saveAsMenu"
        anchor: right
        gap: 6
        shift: -120

        ToolbarMenuItem {
            commands: save.commands
            command: "saveAs"
            enabled: save.saveAsLive
            symbol: "save"
            text: "Opslaan als…"
            keys: "Ctrl+Shift+S"
        }
    }
}
