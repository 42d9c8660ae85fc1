// The redaction marks of one page and, while the redaction tool is active,
// the ways to make them: drag over an area or click on text. Marks can be
// selected, moved, resized and removed on an active layer; an inactive layer
// only draws them. `notice` carries a refusal for the viewer's notice.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: layer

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

    visible: active || model.hasMarks
    clip: true

    RedactLayerModel {
        id: model
        session: layer.session
        page: layer.page
        active: layer.active
        onNotice: text => layer.notice(text)
    }

    // Drags start on pointer down; a press without movement is a click.
    MouseArea {
        id: gestures
        objectName: "redact-gestures"
        anchors.fill: parent
        enabled: layer.active
        visible: layer.active
        cursorShape: Qt.CrossCursor
        preventStealing: true
        onPressed: mouse => {
            model.beginDrag()
            layer._from = Qt.point(mouse.x, mouse.y)
            layer._to = layer._from
            layer._dragging = true
        }
        onPositionChanged: mouse => {
            if (layer._dragging)
                layer._to = Qt.point(mouse.x, mouse.y)
        }
        onReleased: mouse => {
            if (!layer._dragging)
                return
            layer._dragging = false
            const dx = Math.abs(mouse.x - layer._from.x)
            const dy = Math.abs(mouse.y - layer._from.y)
            if (Math.max(dx, dy) < redactMinDrag)
                model.tapAt(mouse.x, mouse.y, layer.width, layer.height)
            else
                model.finishDrag(layer._from.x, layer._from.y, mouse.x, mouse.y, layer.width, layer.height)
        }
        onCanceled: layer._dragging = false
        readonly property real redactMinDrag: 4
    }

    Repeater {
        model: model.marks
        delegate: MarkBox {}
    }

    Rectangle {
        visible: layer._dragging
        x: Math.min(layer._from.x, layer._to.x)
        y: Math.min(layer._from.y, layer._to.y)
        width: Math.abs(layer._to.x - layer._from.x)
        height: Math.abs(layer._to.y - layer._from.y)
        color: Qt.rgba(0, 0, 0, 0.35)
        border.color: layer.red
        border.width: 1.5
        enabled: false
    }

    component MarkBox: Item {
        id: mark
        required property var modelData
        readonly property string markId: modelData.id
        readonly property bool selected: modelData.selected
        readonly property real grow: layer.active ? 12 : 0
        property bool hovered: false
        property point _press
        property point _last
        property bool _moving: false

        objectName: "mark-" + markId
        x: modelData.left * layer.width - grow
        y: modelData.top * layer.height - grow
        width: (modelData.right - modelData.left) * layer.width + 2 * grow
        height: (modelData.bottom - modelData.top) * layer.height + 2 * grow

        Rectangle {
            anchors.fill: parent
            anchors.margins: mark.grow
            color: Qt.rgba(0, 0, 0, mark.hovered || mark.selected ? 0.75 : 0.55)
            border.color: layer.red
            border.width: mark.selected ? 2 : 1.2
            Behavior on color { ColorAnimation { duration: 120 } }
            Behavior on border.width { NumberAnimation { duration: 120 } }
        }

        MouseArea {
            anchors.fill: parent
            enabled: layer.active
            visible: layer.active
            hoverEnabled: true
            cursorShape: Qt.SizeAllCursor
            preventStealing: true
            onEntered: mark.hovered = true
            onExited: mark.hovered = false
            onPressed: mouse => {
                mark._press = mapToItem(layer, mouse.x, mouse.y)
                mark._moving = false
            }
            onPositionChanged: mouse => {
                if (!pressed)
                    return
                const p = mapToItem(layer, mouse.x, mouse.y)
                if (!mark._moving) {
                    if (p.x === mark._press.x && p.y === mark._press.y)
                        return
                    mark._moving = true
                    model.beginMove(mark.markId)
                }
                model.moveBy(mark.markId, p.x - mark._press.x, p.y - mark._press.y, layer.width, layer.height)
            }
            onReleased: {
                if (mark._moving)
                    model.endMove(mark.markId)
                else
                    model.select(mark.markId)
                mark._moving = false
            }
            onCanceled: {
                model.endMove(mark.markId)
                mark._moving = false
            }
            ToolTip.visible: containsMouse && !pressed
            ToolTip.delay: 700
            ToolTip.text: "Wordt bij opslaan zwart; wat eronder staat, wordt verwijderd"
        }

        // The resize handle on the box's bottom-right corner.
        Rectangle {
            visible: layer.active && mark.selected
            x: mark.width - 18
            y: mark.height - 18
            width: 12
            height: 12
            radius: 3
            color: "white"
            border.color: layer.red
            border.width: 2
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.SizeFDiagCursor
                preventStealing: true
                onPressed: mouse => mark._last = mapToItem(layer, mouse.x, mouse.y)
                onPositionChanged: mouse => {
                    const p = mapToItem(layer, mouse.x, mouse.y)
                    model.resizeBy(mark.markId, p.x - mark._last.x, p.y - mark._last.y, layer.width, layer.height)
                    mark._last = p
                }
            }
        }

        // The remove button at the top-right corner.
        Rectangle {
            visible: layer.active && mark.selected
            x: mark.width - 22
            y: 0
            width: 22
            height: 22
            radius: 11
            color: layer.red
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
                onClicked: model.remove(mark.markId)
                ToolTip.visible: containsMouse
                ToolTip.delay: 700
                ToolTip.text: "Markering weghalen (Delete)"
            }
        }
    }
}
