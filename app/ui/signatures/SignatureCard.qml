// One stored signature in the panel: its preview, its digit, its name, and
// "Klik op pagina" when armed or a delete button while hovered.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

Rectangle {
    id: card

    required property int index
    required property string signatureId
    required property string name
    required property string badge
    required property bool armed
    required property var signature
    // The stored picture could not be read: kept in the list, never placed.
    required property bool unavailable

    signal tapped()
    signal deleteAsked()

    objectName: "sign-card-" + index
    implicitHeight: column.implicitHeight + 16
    radius: 12
    color: armed ? Qt.rgba(0x6B / 255, 0xE4 / 255, 0xBF / 255, 0.12) : "transparent"
    border.width: armed ? 1.6 : 1
    border.color: armed ? "#1F9E7A"
                        : hover.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.25)
                                        : Theme.surfaces.border

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler { onTapped: card.tapped() }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 8
        spacing: 6

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 84
            radius: 8
            color: "white"
            SignaturePreview {
                anchors.fill: parent
                visible: !card.unavailable
                signature: card.signature
            }
            Label {
                objectName: "sign-unavailable"
                anchors.centerIn: parent
                visible: card.unavailable
                text: "Niet beschikbaar"
                color: "#5F6368"
                font.pixelSize: 12
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                objectName: "sign-badge"
                visible: card.badge !== ""
                width: 20
                height: 20
                radius: 4
                color: card.armed ? "#6BE4BF" : "transparent"
                border.width: 1
                border.color: Theme.surfaces.border
                Label {
                    anchors.centerIn: parent
                    text: card.badge
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                visible: card.armed
                text: "Klik op pagina"
                font.pixelSize: 12
                color: "#1F9E7A"
            }
            ToolButton {
                objectName: "sign-delete"
                visible: !card.armed
                enabled: hover.hovered
                opacity: hover.hovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 160 } }
                implicitWidth: 32
                implicitHeight: 32
                contentItem: Symbol { name: "delete"; size: 18; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: "Verwijderen"
                onClicked: card.deleteAsked()
            }
        }
    }
}
