// The pending placements of one page: select, move and resize them, a ghost
// of the armed item under the mouse, and a click that places it. A text box
// being typed in shows the text editor instead.
import QtQuick
import Folvane

Item {
    id: pageLayer

    property int page: 0
    property real pageWidth: 0
    property real pageHeight: 0
    required property EditSession session
    property point hover: Qt.point(-1, -1)
    readonly property bool hovering: hover.x >= 0

    PlacementLayerModel {
        id: layerModel
        objectName: "placementLayerModel-" + pageLayer.page
        session: pageLayer.session
        page: pageLayer.page
        pageWidth: pageLayer.pageWidth
        pageHeight: pageLayer.pageHeight
    }

    // A tap on free page area clears the placement selection. It is taken
    // up only after the press that selected a box has been delivered: enabled
    // by that very press, it would take its release as a tap and clear the
    // selection the press made.
    property bool clearsSelection: false
    Connections {
        target: layerModel
        function onItemsChanged() {
            Qt.callLater(function() { pageLayer.clearsSelection = layerModel.selectionHere })
        }
    }
    TapHandler {
        enabled: pageLayer.clearsSelection
        acceptedButtons: Qt.LeftButton
        onTapped: layerModel.clearSelection()
    }

    // While armed a click on free page area places the item; boxes above
    // take their own presses.
    MouseArea {
        anchors.fill: parent
        enabled: layerModel.armed
        hoverEnabled: true
        cursorShape: Qt.CrossCursor
        onPositionChanged: mouse => pageLayer.hover = Qt.point(mouse.x, mouse.y)
        onExited: pageLayer.hover = Qt.point(-1, -1)
        onClicked: mouse => {
            layerModel.placeAt(mouse.x, mouse.y)
            pageLayer.hover = Qt.point(-1, -1)
        }
    }

    // Existing text that a pending box replaces is hidden under white.
    Repeater {
        model: layerModel.covers
        Rectangle {
            required property rect modelData
            x: modelData.x; y: modelData.y; width: modelData.width; height: modelData.height
            color: "white"
        }
    }

    // One box per placement, kept while the placement stays on the page.
    Repeater {
        model: layerModel.ids
        Loader {
            id: slot
            required property string modelData
            // The revision is used, not only read: a read whose value is
            // dropped may be compiled away, and the box would keep its first state.
            readonly property var p: layerModel.revision >= 0 ? layerModel.item(slot.modelData) : ({})
            active: slot.p.id !== undefined
            sourceComponent: slot.p.editing ? editorBox : placementBox
            Component {
                id: editorBox
                TextPlacementEditor {
                    session: pageLayer.session
                    placementId: slot.modelData
                    box: Qt.rect(slot.p.x, slot.p.y, slot.p.w, slot.p.h)
                    pointScale: layerModel.scale
                }
            }
            Component {
                id: placementBox
                Item {
                    id: box
                    readonly property var p: slot.p
                    objectName: "placement-" + p.id
                    x: p.x
                    y: p.y
                    width: p.w + p.room
                    height: p.h + p.room

                    PlacementContent {
                        width: box.p.w
                        height: box.p.h
                        session: pageLayer.session
                        placementId: box.p.id
                    }
                    Rectangle {
                        width: box.p.w
                        height: box.p.h
                        radius: 3
                        color: "transparent"
                        border.width: box.p.selected ? 1.6 : (hover.hovered ? 1 : 0)
                        border.color: box.p.selected ? Theme.deepAccent
                                      : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
                        Behavior on border.width { NumberAnimation { duration: 160 } }
                    }
                    HoverHandler { id: hover; cursorShape: Qt.SizeAllCursor }
                    TapHandler {
                        gesturePolicy: TapHandler.DragThreshold
                        onPressedChanged: if (pressed) layerModel.press(box.p.id)
                        onTapped: (eventPoint, button) => {
                            if (tapCount === 2) layerModel.doubleTap(box.p.id)
                            else layerModel.tap(box.p.id)
                        }
                    }
                    DragHandler {
                        target: null
                        dragThreshold: 2
                        onActiveChanged: active ? layerModel.moveStart(box.p.id) : layerModel.moveEnd()
                        onTranslationChanged: if (active) layerModel.moveUpdate(box.p.id, translation.x, translation.y)
                    }
                    Rectangle {
                        visible: box.p.selected
                        objectName: "resizeHandle"
                        width: 16; height: 16; radius: 4
                        x: box.width - 8; y: box.height - 8
                        color: "white"
                        border.width: 2
                        border.color: Theme.accent
                        // Counted in the scene from the point where the pointer
                        // went down: the handle moves with the box it resizes.
                        // Its press is its own (a drag here neither moves the box
                        // nor selects text).
                        MouseArea {
                            objectName: "resizeGrip"
                            anchors.fill: parent
                            preventStealing: true
                            cursorShape: Qt.SizeFDiagCursor
                            property point last
                            onPressed: mouse => {
                                last = mapToItem(null, mouse.x, mouse.y)
                                layerModel.resizeStart(box.p.id)
                            }
                            onPositionChanged: mouse => {
                                const now = mapToItem(null, mouse.x, mouse.y)
                                layerModel.resizeUpdate(box.p.id, now.x - last.x, now.y - last.y)
                                last = now
                            }
                        }
                    }
                }
            }
        }
    }

    // The ghost of the armed item under the mouse.
    Rectangle {
        readonly property rect r: pageLayer.hovering && layerModel.armed ? layerModel.ghostRect(pageLayer.hover.x, pageLayer.hover.y)
                                                               : Qt.rect(0, 0, 0, 0)
        visible: pageLayer.hovering && layerModel.armed
        x: r.x; y: r.y; width: r.width; height: r.height
        radius: 3
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
        border.width: 1.2
        border.color: Qt.rgba(Theme.deepAccent.r, Theme.deepAccent.g, Theme.deepAccent.b, 0.7)
        PlacementContent {
            anchors.fill: parent
            session: pageLayer.session
            ghost: true
            contentOpacity: 0.6
        }
    }

}
