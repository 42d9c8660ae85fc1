// The pad for a new signature: drawn with mouse, finger or pen, or imported
// from a picture. A dialog in windows from 600 pixels wide, a page below.
// It closes through its model; the panel stores the result.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Folvane

Popup {
    id: padPopup

    required property SignaturePadModel pad
    readonly property bool wide: (parent ? parent.width : 0) >= 600
    readonly property color borderColor: Theme.surfaces.border

    objectName: "signature-pad"
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 24
    width: wide ? Math.min(680, parent.width - 48) : parent.width
    height: wide ? Math.min(implicitHeight, parent.height - 48) : parent.height
    x: wide ? (parent.width - width) / 2 : 0
    y: wide ? Math.max(24, (parent.height - height) / 2) : 0

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.accent: Theme.secondary
    Material.background: Theme.surfaces.panel
    Material.foreground: Theme.onSurface
    font.family: Theme.fontFamily

    // Drawn plainly by the software renderer: the chosen mode's and pen's
    // faces keep their colour.
    readonly property PlainLayersInSoftware plainLayers: PlainLayersInSoftware {
        target: padPopup.contentItem ? padPopup.contentItem.parent : null
    }
    onAboutToShow: plainLayers.apply()

    background: Rectangle {
        radius: padPopup.wide ? 20 : 0
        color: Theme.surfaces.panel
    }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }

    onClosed: pad.close()
    Connections {
        target: padPopup.pad
        function onChanged() { if (padPopup.pad.closed && padPopup.opened) padPopup.close() }
    }

    FileChooser {
        id: chooser
        title: "Afbeelding van je handtekening kiezen"
        nameFilters: ["Afbeeldingen (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"]
        onAccepted: padPopup.pad.loadFile(selectedFile)
    }

    Shortcut {
        sequence: "Ctrl+Z"
        onActivated: padPopup.pad.undo()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: if (!padPopup.pad.empty) padPopup.pad.save()
    }

    contentItem: Flickable {
        clip: true
        contentHeight: column.implicitHeight
        implicitHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "Nieuwe handtekening"
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    objectName: "pad-close"
                    icon.source: ""
                    contentItem: Symbol { name: "close"; size: 20; color: Theme.onSurface }
                    ToolTip.visible: hovered
                    ToolTip.text: "Sluiten"
                    onClicked: padPopup.pad.close()
                }
            }

            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.surfaces.muted
                text: padPopup.pad.mode === 0
                      ? "Teken met muis, vinger of pen. Je kunt meerdere handtekeningen bewaren, bijvoorbeeld ook een paraaf."
                      : "Gebruik een scan of foto van je handtekening. Een witte achtergrond wordt automatisch doorzichtig."
                textFormat: Text.PlainText
            }

            RowLayout {
                spacing: 0
                Repeater {
                    model: [{ label: "Tekenen", symbol: "pen" }, { label: "Afbeelding", symbol: "image" }]
                    delegate: Button {
                        required property var modelData
                        required property int index
                        objectName: "pad-mode-" + index
                        checkable: true
                        checked: padPopup.pad.mode === index
                        flat: !checked
                        highlighted: checked
                        text: modelData.label
                        onClicked: padPopup.pad.mode = index
                        contentItem: Row {
                            spacing: 6
                            Symbol { name: modelData.symbol; size: 18; color: parent.parent.checked ? Theme.onPrimary : Theme.onSurface; anchors.verticalCenter: parent.verticalCenter }
                            Label { text: modelData.label; textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; color: parent.parent.checked ? Theme.onPrimary : Theme.onSurface }
                        }
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label { text: "Naam"; font.pixelSize: 12; color: Theme.surfaces.muted }
                TextField {
                    id: nameField
                    objectName: "pad-name"
                    Layout.fillWidth: true
                    text: padPopup.pad.name
                    placeholderText: "Bijv. Handtekening of Paraaf"
                    onTextEdited: padPopup.pad.name = text
                }
            }

            // Drawing
            Rectangle {
                id: drawArea
                objectName: "pad-draw"
                visible: padPopup.pad.mode === 0
                Layout.fillWidth: true
                Layout.preferredHeight: width / 3
                radius: 14
                color: "white"

                DashedBorder {
                    anchors.fill: parent
                    color: padPopup.borderColor
                    radius: 14
                    dash: 6
                    gap: 5
                    strokeWidth: 1.2
                }
                // The guide line, with a small cross at its start.
                Rectangle {
                    x: 28
                    y: parent.height * 0.72
                    width: parent.width - 56
                    height: 1
                    color: Qt.rgba(0, 0, 0, 0.15)
                }
                Item {
                    x: 28 - 8
                    y: parent.height * 0.72 - 8 - 10
                    width: 16
                    height: 16
                    Rectangle { anchors.centerIn: parent; width: 16; height: 1.5; rotation: 45; color: Qt.rgba(0, 0, 0, 0.25) }
                    Rectangle { anchors.centerIn: parent; width: 16; height: 1.5; rotation: -45; color: Qt.rgba(0, 0, 0, 0.25) }
                }
                Label {
                    anchors.centerIn: parent
                    visible: !padPopup.pad.hasStrokes
                    text: "Teken hier"
                    font.pixelSize: 15
                    color: Qt.rgba(0, 0, 0, 0.28)
                }
                PadInk {
                    anchors.fill: parent
                    pad: padPopup.pad
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.CrossCursor
                    acceptedButtons: Qt.LeftButton | Qt.RightButton | Qt.MiddleButton
                    onPressed: mouse => padPopup.pad.press(mouse.x, mouse.y, mouse.source === Qt.MouseEventNotSynthesized, mouse.buttons)
                    onPositionChanged: mouse => padPopup.pad.move(mouse.x, mouse.y)
                    onReleased: padPopup.pad.release()
                    onCanceled: padPopup.pad.release()
                }
            }

            RowLayout {
                visible: padPopup.pad.mode === 0
                Layout.fillWidth: true
                spacing: 10
                Repeater {
                    model: 2
                    delegate: Rectangle {
                        id: colorSwatch
                        required property int index
                        objectName: "pad-color-" + index
                        width: 30
                        height: 30
                        radius: 15
                        color: padPopup.pad.colorValueAt(index)
                        border.width: padPopup.pad.colorIndex === index ? 2 : 0
                        border.color: "#1F9E7A"
                        HoverHandler { id: swatchHover }
                        PlainToolTip {
                            visible: swatchHover.hovered
                            text: padPopup.pad.colorNameAt(colorSwatch.index)
                        }
                        TapHandler { onTapped: padPopup.pad.colorIndex = index }
                    }
                }
                Repeater {
                    model: 3
                    delegate: Button {
                        required property int index
                        objectName: "pad-pen-" + index
                        flat: padPopup.pad.penIndex !== index
                        highlighted: padPopup.pad.penIndex === index
                        text: padPopup.pad.penName(index)
                        contentItem: PlainButtonText {}
                        onClicked: padPopup.pad.penIndex = index
                    }
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "pad-undo"
                    flat: true
                    text: "Ongedaan"
                    enabled: !padPopup.pad.empty
                    onClicked: padPopup.pad.undo()
                }
                Button {
                    objectName: "pad-clear"
                    flat: true
                    text: "Wissen"
                    enabled: !padPopup.pad.empty
                    onClicked: padPopup.pad.clear()
                }
            }

            // Picture
            Rectangle {
                id: pictureArea
                objectName: "pad-picture"
                visible: padPopup.pad.mode === 1
                Layout.fillWidth: true
                Layout.preferredHeight: width / 3
                radius: 14
                color: "white"
                clip: true

                PadPicture {
                    anchors.fill: parent
                    pad: padPopup.pad
                    visible: padPopup.pad.hasPicture && !padPopup.pad.busy
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: padPopup.pad.busy
                    visible: running
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 40
                    spacing: 6
                    visible: !padPopup.pad.busy && !padPopup.pad.hasPicture
                    Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "add_photo"; size: 32; color: Theme.surfaces.muted }
                    Label {
                        objectName: "pad-picture-text"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: padPopup.pad.error !== "" ? padPopup.pad.error : "Sleep een afbeelding hierheen of klik om te kiezen"
                        color: padPopup.pad.error !== "" ? "#D03A3A" : Theme.onSurface
                    }
                    Label {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: "PNG, JPG of WEBP"
                        font.pixelSize: 12
                        color: Theme.surfaces.muted
                    }
                }
                DashedBorder {
                    anchors.fill: parent
                    color: padPopup.pad.dragHover ? "#1F9E7A" : padPopup.borderColor
                    radius: 14
                    dash: 6
                    gap: 5
                    strokeWidth: padPopup.pad.dragHover ? 2 : 1.2
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: if (!padPopup.pad.busy) chooser.open()
                }
                DropArea {
                    anchors.fill: parent
                    onEntered: drag => { padPopup.pad.dragHover = drag.hasUrls }
                    onExited: padPopup.pad.dragHover = false
                    onDropped: drop => {
                        padPopup.pad.dragHover = false
                        if (drop.hasUrls) padPopup.pad.loadDropped(drop.urls)
                    }
                }
            }

            RowLayout {
                visible: padPopup.pad.mode === 1
                Layout.fillWidth: true
                Switch {
                    objectName: "pad-background"
                    text: "Witte achtergrond verwijderen"
                    checked: padPopup.pad.removeBackground
                    enabled: padPopup.pad.hasFile && !padPopup.pad.busy
                    onToggled: padPopup.pad.removeBackground = checked
                }
                Item { Layout.fillWidth: true }
                Button {
                    visible: padPopup.pad.hasPicture
                    flat: true
                    text: "Andere kiezen"
                    enabled: !padPopup.pad.busy
                    onClicked: chooser.open()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "pad-cancel"
                    flat: true
                    text: "Annuleren"
                    onClicked: padPopup.pad.close()
                }
                FilledButton {
                    objectName: "pad-save"
                    text: "Bewaren"
                    enabled: !padPopup.pad.empty
                    onClicked: padPopup.pad.save()
                }
            }
        }
    }
}
