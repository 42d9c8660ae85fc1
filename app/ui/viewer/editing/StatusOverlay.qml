// Over the page area: a dark pill while an item is armed (where to click,
// and a button to stop), and a bar while a pending placement is selected
// (its name, duplicate and remove; for a text box typing or, narrow, the
// compact text controls).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Item {
    id: overlay

    required property ViewerState viewer
    property bool compact: false

    readonly property var pill: viewer.pill
    readonly property var bar: viewer.selectionBar

    Rectangle {
        id: pillBox
        objectName: "statusPill"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 14
        visible: opacity > 0
        opacity: overlay.pill.text !== undefined ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 160 } }
        height: 44
        width: pillRow.implicitWidth + 24
        radius: 22
        color: Theme.nearBlack

        Row {
            id: pillRow
            anchors.centerIn: parent
            spacing: 10
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: overlay.pill.icon || ""
                size: 18
                color: Theme.accent
            }
            Text {
                objectName: "statusPillText"
                anchors.verticalCenter: parent.verticalCenter
                text: overlay.pill.text || ""
                color: "white"
                textFormat: Text.PlainText
            }
            Loader {
                objectName: "pillMarkKindPicker"
                anchors.verticalCenter: parent.verticalCenter
                active: overlay.compact && overlay.pill.mark === true
                visible: active
                sourceComponent: MarkKindPicker { session: overlay.viewer.session; dark: true }
            }
            Button {
                objectName: "statusPillButton"
                anchors.verticalCenter: parent.verticalCenter
                text: overlay.pill.button || ""
                contentItem: PlainButtonText {}
                flat: true
                Material.foreground: "white"
                onClicked: overlay.viewer.session.disarm()
            }
        }
    }

    Rectangle {
        objectName: "selectionBar"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - height - 18 + (1 - opacity) * 0.3 * height
        visible: opacity > 0
        opacity: overlay.bar.id !== undefined ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 160 } }
        height: 48
        width: barRow.implicitWidth + 20
        radius: 12
        color: Theme.surfaces.panel
        border.color: Theme.surfaces.border

        Row {
            id: barRow
            anchors.centerIn: parent
            spacing: 6
            Text {
                objectName: "selectionBarLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: overlay.bar.label || ""
                textFormat: Text.PlainText
                color: Theme.onSurface
            }
            BarButton {
                visible: overlay.bar.text === true
                symbol: "pen"
                tip: "Tekst bewerken (dubbelklik)"
                onClicked: overlay.viewer.startTypingSelected()
            }
            Row {
                visible: overlay.bar.text === true && overlay.compact
                spacing: 4
                BarButton { symbol: "text_smaller"; tip: "Kleiner"; onClicked: overlay.viewer.setSelectedTextSize(false) }
                Text {
                    objectName: "textSizeLabel"
                    width: 44
                    horizontalAlignment: Text.AlignHCenter
                    anchors.verticalCenter: parent.verticalCenter
                    text: overlay.bar.size || ""
                    textFormat: Text.PlainText
                    color: Theme.onSurface
                }
                BarButton { symbol: "text_larger"; tip: "Groter"; onClicked: overlay.viewer.setSelectedTextSize(true) }
                BarButton {
                    symbol: "bold"; tip: "Vet"; active: overlay.bar.bold === true
                    onClicked: overlay.viewer.toggleSelectedBold()
                }
                Repeater {
                    model: [{ tip: "Zwart", color: "#000000" }, { tip: "Blauw", color: "#1F4FD1" },
                            { tip: "Rood", color: "#D03A3A" }]
                    Rectangle {
                        id: colorDot
                        required property var modelData
                        required property int index
                        anchors.verticalCenter: parent.verticalCenter
                        width: 18; height: 18; radius: 9
                        color: modelData.color
                        border.width: overlay.bar.ring === index ? 2.5 : 0
                        border.color: Theme.deepAccent
                        PlainToolTip {
                            visible: dotHover.hovered
                            text: colorDot.modelData.tip
                        }
                        HoverHandler { id: dotHover }
                        TapHandler { onTapped: overlay.viewer.setSelectedColor(index) }
                    }
                }
            }
            Button {
                text: "Dupliceren"
                flat: true
                onClicked: overlay.viewer.duplicateSelected()
            }
            Button {
                text: "Verwijderen"
                flat: true
                Material.foreground: "#D03A3A"
                onClicked: overlay.viewer.removeSelected()
            }
        }
    }
}
