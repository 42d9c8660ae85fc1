// The comments of one page over its picture: notes always, markup comments
// with the comment tool, whose click on the page writes a new note. A layer
// of the page pile: `page`, `pageWidth` and `pageHeight` come from the row.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: pageLayer

    property int page: -1
    property real pageWidth
    property real pageHeight
    property EditSession session: null
    property bool readTool
    property bool commentTool
    // The viewer opens threads in its side panel (a wide window).
    property bool threadsInPanel

    // The viewer's answer to a tap when threadsInPanel is set.
    signal showThread(string key)
    signal notice(string text)

    readonly property CommentLayerModel model: layerModel

    objectName: "commentLayer-" + page
    enabled: layerModel.interactive

    CommentLayerModel {
        id: layerModel
        screen: pageLayer
        session: pageLayer.session
        page: pageLayer.page
        pageWidth: pageLayer.pageWidth
        pageHeight: pageLayer.pageHeight
        readTool: pageLayer.readTool
        commentTool: pageLayer.commentTool
        threadsInPanel: pageLayer.threadsInPanel
        onShowThread: key => pageLayer.showThread(key)
        onNotice: text => pageLayer.notice(text)
    }

    MouseArea {
        objectName: "commentClickTarget"
        anchors.fill: parent
        visible: layerModel.commentTool
        cursorShape: Qt.CrossCursor
        onClicked: mouse => layerModel.create(mouse.x, mouse.y)
    }

    Repeater {
        model: layerModel.markers

        Item {
            id: hit

            required property var modelData
            readonly property bool selected: layerModel.selectedKey === modelData.key
            property real dragX: 0
            property real dragY: 0
            property bool dragging: false
            property point pressAt

            objectName: "commentHit-" + modelData.key
            x: modelData.x + dragX
            y: modelData.y + dragY
            width: modelData.width
            height: modelData.height
            z: selected ? 2 : 1

            Connections {
                target: layerModel
                function onDragsReset() { hit.dragX = 0; hit.dragY = 0 }
            }

            Rectangle {
                // a markup comment's outline
                visible: !hit.modelData.isNote
                anchors.fill: parent
                color: hit.selected || area.containsMouse ? Qt.rgba(0.12, 0.62, 0.48, 0.12) : "transparent"
                border.color: hit.selected || area.containsMouse ? "#1F9E7A" : Qt.rgba(0.12, 0.62, 0.48, 0.6)
                border.width: hit.selected ? 2 : 1
                radius: 2
                Behavior on border.width { NumberAnimation { duration: 160 } }
            }

            CommentMarker {
                size: hit.modelData.size
                x: hit.modelData.isNote ? (hit.width - size) / 2 : hit.width - size + 11
                y: hit.modelData.isNote ? (hit.height - size) / 2 : -11
                selected: hit.selected
                hovered: area.containsMouse
                dragging: hit.dragging
                resolved: hit.modelData.resolved
                replies: hit.modelData.replies
            }

            MouseArea {
                id: area
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: hit.modelData.mayDrag ? Qt.SizeAllCursor : Qt.PointingHandCursor
                onPressed: mouse => hit.pressAt = mapToItem(pageLayer, mouse.x, mouse.y)
                onPositionChanged: mouse => {
                    if (!pressed || !hit.modelData.mayDrag)
                        return
                    const p = mapToItem(pageLayer, mouse.x, mouse.y)
                    hit.dragging = true
                    hit.dragX += p.x - hit.pressAt.x
                    hit.dragY += p.y - hit.pressAt.y
                    hit.pressAt = p
                }
                onReleased: {
                    if (!hit.dragging) {
                        layerModel.open(hit.modelData.key)
                        return
                    }
                    hit.dragging = false
                    if (!layerModel.drop(hit.modelData.key, hit.dragX, hit.dragY)) {
                        const tap = Math.hypot(hit.dragX, hit.dragY) <= 2
                        hit.dragX = 0
                        hit.dragY = 0
                        if (tap)
                            layerModel.open(hit.modelData.key)
                    }
                }
                onCanceled: {
                    hit.dragging = false
                    hit.dragX = 0
                    hit.dragY = 0
                }
            }

            ToolTip {
                visible: area.containsMouse && !hit.dragging
                delay: 350
                contentItem: Column {
                    spacing: 0
                    Label {
                        width: Math.min(implicitWidth, 296)
                        text: area.containsMouse ? layerModel.tooltipTitle(hit.modelData.key) : ""
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Label {
                        width: Math.min(implicitWidth, 296)
                        text: area.containsMouse ? layerModel.tooltipText(hit.modelData.key) : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
