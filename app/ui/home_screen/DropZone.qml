// The large drop zone of the home screen; a click anywhere on it opens the
// file dialog. States in order: dragging, hovered, idle.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Item {
    id: zone
    objectName: "dropZone"

    property bool dragging: false
    readonly property bool hovered: hover.hovered
    signal clicked

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: zone.clicked()
    }

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: zone.dragging ? Theme.withAlpha(Theme.accent, 0.12)
             : Theme.withAlpha(Theme.surfaces.background, zone.hovered ? 0.70 : 0.45)
        Behavior on color { ColorAnimation { duration: 160 } }
    }

    DashedBorder {
        anchors.fill: parent
        radius: 20
        dash: 7
        gap: 6
        strokeWidth: zone.dragging ? 2.0 : 1.4
        color: zone.dragging ? Theme.deepAccent
             : zone.hovered ? Theme.withAlpha(Theme.onSurface, 0.35) : Theme.surfaces.border
        Behavior on color { ColorAnimation { duration: 160 } }
    }

    Column {
        anchors.centerIn: parent
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 18
            color: Theme.accent
            scale: zone.dragging ? 1.12 : 1.0
            Behavior on scale { NumberAnimation { duration: 260; easing.type: Easing.OutBack } }
            Symbol {
                anchors.centerIn: parent
                name: "document"
                size: 30
                color: Theme.nearBlack
            }
        }
        Item { width: 1; height: 18 }
        Label {
            objectName: "dropHeading"
            anchors.horizontalCenter: parent.horizontalCenter
            text: zone.dragging ? "Laat los om te openen" : "Sleep een PDF hierheen"
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Item { width: 1; height: 6 }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "of klik om een bestand te kiezen"
            font.pixelSize: 14
            color: Theme.surfaces.muted
        }
        Item { width: 1; height: 20 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14
            FilledButton {
                text: "PDF openen"
                symbol: "folder"
                onClicked: zone.clicked()
            }
            KeyHint {
                anchors.verticalCenter: parent.verticalCenter
                keys: ["Ctrl", "O"]
            }
        }
    }
}
