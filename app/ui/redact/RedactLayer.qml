// The redaction marks of one page and, while the redaction tool is active,
// the ways to make them: drag over an area or click on text. Marks can be
// selected, moved, resized and removed on an active layer; an inactive layer
// only draws them. `notice` carries a refusal for the viewer's notice.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: redactLayer

    property EditSession session
    property int page
    property real pageWidth
    property real pageHeight
    property bool active: false
    signal notice(string text)

    readonly property color red: "#E5484D"
    property point _from
    property point _to
    property bool _dragging: false

    visible: active || marksModel.hasMarks
    clip: true

    RedactLayerModel {
        id: marksModel
        session: redactLayer.session
        page: redactLayer.page
        active: redactLayer.active
        onNotice: text => redactLayer.notice(text)
    }

    // Drags start on pointer down; a press without movement is a click.
    MouseArea {
        id: gestures
        objectName: "redact-gestures"
        anchors.fill: parent
        enabled: redactLayer.active
        visible: redactLayer.active
        cursorShape: Qt.CrossCursor
        preventStealing: true
        onPressed: mouse => {
            marksModel.beginDrag()
            redactLayer._from = Qt.point(mouse.x, mouse.y)
            redactLayer._to = redactLayer._from
            redactLayer._dragging = true
        }
        onPositionChanged: mouse => {
            if (redactLayer._dragging)
                redactLayer._to = Qt.point(mouse.x, mouse.y)
        }
        onReleased: mouse => {
            if (!redactLayer._dragging)
                return
            redactLayer._dragging = false
            const dx = Math.abs(mouse.x - redactLayer._from.x)
            const dy = Math.abs(mouse.y - redactLayer._from.y)
            if (Math.max(dx, dy) < redactMinDrag)
                marksModel.tapAt(mouse.x, mouse.y, redactLayer.width, redactLayer.height)
            else
                marksModel.finishDrag(redactLayer._from.x, redactLayer._from.y, mouse.x, mouse.y, redactLayer.width, redactLayer.height)
        }
        onCanceled: redactLayer._dragging = false
        readonly property real redactMinDrag: 4
    }

    Repeater {
        model: marksModel.marks
        delegate: MarkBox {
            host: redactLayer
            layerModel: marksModel
        }
    }

    Rectangle {
        visible: redactLayer._dragging
        x: Math.min(redactLayer._from.x, redactLayer._to.x)
        y: Math.min(redactLayer._from.y, redactLayer._to.y)
        width: Math.abs(redactLayer._to.x - redactLayer._from.x)
        height: Math.abs(redactLayer._to.y - redactLayer._from.y)
        color: Qt.rgba(0, 0, 0, 0.35)
        border.color: redactLayer.red
        border.width: 1.5
        enabled: false
    }

    component MarkBox: Item {
        id: mark
        required property var modelData
        // The layer and its model (an inline component does not see the
        // ids of the file).
        required property Item host
        required property RedactLayerModel layerModel
        readonly property string markId: modelData.id
        readonly property bool selected: modelData.selected
        readonly property real grow: mark.host.active ? 12 : 0
        property bool hovered: false
        property point _press
        property point _last
        property bool _moving: false

        objectName: "mark-" + markId
        x: modelData.left * mark.host.width - grow
        y: modelData.top * mark.host.height - grow
        width: (modelData.right - modelData.left) * mark.host.width + 2 * grow
        height: (modelData.bottom - modelData.top) * mark.host.height + 2 * grow

        Rectangle {
            anchors.fill: parent
            anchors.margins: mark.grow
            color: Qt.rgba(0, 0, 0, mark.hovered || mark.selected ? 0.75 : 0.55)
            border.color: mark.host.red
            border.width: mark.selected ? 2 : 1.2
            Behavior on color { ColorAnimation { duration: 120 } }
            Behavior on border.width { NumberAnimation { duration: 120 } }
        }

        MouseArea {
            anchors.fill: parent
            enabled: mark.host.active
            visible: mark.host.active
            hoverEnabled: true
            cursorShape: Qt.SizeAllCursor
            preventStealing: true
            onEntered: mark.hovered = true
            onExited: mark.hovered = false
            onPressed: mouse => {
                mark._press = mapToItem(mark.host, mouse.x, mouse.y)
                mark._moving = false
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                const p = mapToItem(mark.host, mouse.x, mouse.y)
                if (!mark._moving) {
                    if (p.x === mark._press.x && p.y === mark._press.y)
                        return
                    mark._moving = true
                    mark.layerModel.beginMove(mark.markId)
                }
                mark.layerModel.moveBy(mark.markId, p.x - mark._press.x, p.y - mark._press.y, mark.host.width, mark.host.height)
            }
            onReleased: {
                if (mark._moving)
                    mark.layerModel.endMove(mark.markId)
                else
                    mark.layerModel.select(mark.markId)
                mark._moving = false
            }
            onCanceled: {
                mark.layerModel.endMove(mark.markId)
                mark._moving = false
            }
            ToolTip.visible: containsMouse && !pressed
            ToolTip.delay: 700
            ToolTip.text: "Wordt bij opslaan zwart; wat eronder staat, wordt verwijderd"
        }

        // The resize handle on the box's bottom-right corner.
        Rectangle {
            visible: mark.host.active && mark.selected
            x: mark.width - 18
            y: mark.height - 18
            width: 12
            height: 12
            radius: 3
            color: "white"
            border.color: mark.host.red
            border.width: 2
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.SizeFDiagCursor
                preventStealing: true
                onPressed: mouse => mark._last = mapToItem(mark.host, mouse.x, mouse.y)
                onPositionChanged: mouse => {
                    const p = mapToItem(mark.host, mouse.x, mouse.y)
                    mark.layerModel.resizeBy(mark.markId, p.x - mark._last.x, p.y - mark._last.y, mark.host.width, mark.host.height)
                    mark._last = p
                }
            }
        }

        // The remove button at the top-right corner.
        Rectangle {
            visible: mark.host.active && mark.selected
            x: mark.width - 22
            y: 0
            width: 22
            height: 22
            radius: 11
            color: mark.host.red
            Symbol {
                anchors.centerIn: parent
                name: "close"
                size: 14
                color: "white"
            }
            MouseArea {
                id: removeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: mark.layerModel.remove(mark.markId)
                ToolTip.visible: containsMouse
                ToolTip.delay: 700
                ToolTip.text: "Markering weghalen (Delete)"
            }
        }
    }
}
