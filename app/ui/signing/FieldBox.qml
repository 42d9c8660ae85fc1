// One placed field over its page's image: a frame and fill in the signer's
// colour, the kind's symbol and label; dragging moves it. While selected it
// shows a delete button at the top-right and a resize square at the
// bottom-right corner.
import QtQuick
import QtQuick.Controls
import Folvane

Rectangle {
    id: box

    required property QtObject editor
    required property var field  // a map of FieldEditorState.boxesOn
    required property real imageWidth
    required property real imageHeight
    readonly property color signerColor: field.color
    readonly property var kindSymbols: ["pen", "short_text", "calendar", "badge"]

    objectName: "field-box-" + field.index
    x: field.left * imageWidth
    y: field.top * imageHeight
    width: field.width * imageWidth
    height: field.height * imageHeight
    radius: 3
    color: Qt.rgba(signerColor.r, signerColor.g, signerColor.b, field.selected ? 0.26 : 0.16)
    border.color: signerColor
    border.width: field.selected ? 2 : 1.2

    Row {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        transformOrigin: Item.Left
        scale: Math.min(1, (box.width - 8) / Math.max(1, implicitWidth), (box.height - 2) / Math.max(1, implicitHeight))
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: box.kindSymbols[box.field.kind]
            size: 14
            color: box.signerColor
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: box.field.label
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: box.signerColor
        }
    }

    MouseArea {
        id: mover
        anchors.fill: parent
        cursorShape: Qt.SizeAllCursor
        preventStealing: true
        property point last
        onPressed: mouse => {
            last = mapToItem(null, mouse.x, mouse.y)
            box.editor.select(box.field.index)
            box.editorFocus()
        }
        onPositionChanged: mouse => {
            const p = mapToItem(null, mouse.x, mouse.y)
            box.editor.move(box.field.index, (p.x - last.x) / box.imageWidth, (p.y - last.y) / box.imageHeight)
            last = p
        }
    }

    signal editorFocus()

    RoundButton {
        objectName: "field-delete-" + box.field.index
        visible: box.field.selected
        width: 18
        height: 18
        padding: 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 2
        ToolTip.visible: hovered
        ToolTip.text: "Weghalen"
        background: Rectangle {
            radius: 9
            color: box.signerColor
        }
        contentItem: Symbol {
            name: "close"
            size: 12
            color: "white"
        }
        onClicked: box.editor.remove(box.field.index)
    }

    Rectangle {
        objectName: "field-resize-" + box.field.index
        visible: box.field.selected
        width: 12
        height: 12
        radius: 2
        color: "white"
        border.width: 2
        border.color: box.signerColor
        x: box.width - width / 2
        y: box.height - height / 2
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.SizeFDiagCursor
            preventStealing: true
            property point last
            onPressed: mouse => last = mapToItem(null, mouse.x, mouse.y)
            onPositionChanged: mouse => {
                const p = mapToItem(null, mouse.x, mouse.y)
                box.editor.resize(box.field.index, (p.x - last.x) / box.imageWidth, (p.y - last.y) / box.imageHeight)
                last = p
            }
        }
    }
}
