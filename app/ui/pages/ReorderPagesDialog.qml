// "Pagina's ordenen": every page as a card in a grid; the user drags a card
// to another place, or selects one and moves it with Alt + arrows or the two
// arrow buttons. Its state (a ReorderPagesState) holds the order; the grid
// rearranges while a card is dragged. The thumbnails come from the dialog's
// own page renderer; only the cards of the rows in view (and the one being
// dragged) are made, and the renderer is told which pages those are, so a
// long document opens as fast as a short one. A click outside closes it
// without a result.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Folvane

ThemedDialog {
    id: dialog

    required property QtObject orderState
    required property var renderer
    required property QtObject document

    objectName: "reorderPagesDialog"
    // Position of every page (by page index), made once per change of the
    // order: each card looks its place up here instead of converting the
    // whole order for itself.
    readonly property var positions: {
        const order = orderState.order
        const out = new Array(order.length)
        for (let position = 0; position < order.length; ++position)
            out[order[position]] = position
        return out
    }
    width: Overlay.overlay ? Math.min(1100, Overlay.overlay.width - 48) : 900
    height: Overlay.overlay ? Overlay.overlay.height - 48 : 700
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 16
    onClosed: orderState.close()

    Shortcut {
        sequences: ["Alt+Left", "Alt+Up"]
        enabled: dialog.visible
        onActivated: dialog.orderState.nudge(-1)
    }
    Shortcut {
        sequences: ["Alt+Right", "Alt+Down"]
        enabled: dialog.visible
        onActivated: dialog.orderState.nudge(1)
    }

    header: RowLayout {
        spacing: 8
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.topMargin: 16
            text: "Pagina's ordenen"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        BarButton {
            objectName: "reorder-close"
            Layout.rightMargin: 12
            Layout.topMargin: 12
            symbol: "close"
            tip: "Sluiten"
            onClicked: dialog.orderState.cancel()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Sleep een pagina naar een andere plek. Of kies een pagina en verschuif hem met Alt + pijltjes."
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.surfaces.background
            radius: 12
            clip: true

            Flickable {
                id: grid
                objectName: "reorder-grid"

                // The size the layout gives the grid, known from the dialog's
                // own size before the first layout pass: the first cards, and
                // the requests for their pictures, do not wait for a frame.
                readonly property real gridWidth: width > 0 ? width : Math.max(0, dialog.availableWidth - 12)
                readonly property real gridHeight: height > 0 ? height : Math.max(0, dialog.availableHeight)
                readonly property int columns: dialog.orderState.columnsFor(gridWidth)
                readonly property real slot: gridWidth / columns
                readonly property real cardWidth: slot - 12
                readonly property real cardHeight: cardWidth / 0.72
                readonly property real rowPitch: cardHeight + 12
                readonly property real dpr: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1

                function cellX(position) { return (position % columns) * slot + 6 }
                function cellY(position) { return Math.floor(position / columns) * rowPitch + 6 }
                // The position of the cell under a point of the content, or -1.
                function cellAt(x, y) {
                    const column = Math.floor(x / slot)
                    const row = Math.floor(y / rowPitch)
                    if (column < 0 || column >= columns || row < 0)
                        return -1
                    const position = row * columns + column
                    return position < dialog.orderState.pageCount ? position : -1
                }

                anchors.fill: parent
                anchors.margins: 6
                contentWidth: width
                contentHeight: Math.ceil(dialog.orderState.pageCount / columns) * rowPitch + 12
                interactive: false
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                WheelHandler {
                    onWheel: event => {
                        const step = event.angleDelta.y !== 0 ? event.angleDelta.y : event.pixelDelta.y
                        grid.contentY = Math.max(0, Math.min(grid.contentHeight - grid.height, grid.contentY - step))
                    }
                }

                // The rows in view, one row of room either side: only their
                // cards are made and only their pictures render. The rows of
                // room come a moment after the dialog opens, so that its
                // first screen is not kept waiting for them.
                property int room: 0
                readonly property int firstRow: Math.max(0, Math.floor(contentY / rowPitch) - room)
                readonly property int lastRow: Math.floor((contentY + gridHeight) / rowPitch) + room
                Timer {
                    interval: 40
                    running: true
                    onTriggered: grid.room = 1
                }
                function near(position) {
                    const row = Math.floor(position / columns)
                    return row >= firstRow && row <= lastRow
                }
                function shownPages() {
                    const pages = []
                    const order = dialog.orderState.order
                    const end = Math.min(order.length, (lastRow + 1) * columns)
                    for (let position = firstRow * columns; position < end; ++position)
                        pages.push(order[position])
                    return pages
                }
                readonly property var onScreen: gridWidth > 0 ? shownPages() : []
                onOnScreenChanged: dialog.renderer.setVisiblePages(onScreen)

                Repeater {
                    id: cards
                    model: dialog.orderState.pageCount

                    Item {
                        id: cell

                        required property int index
                        readonly property int page: index
                        readonly property int position: dialog.positions[page]
                        readonly property bool dragging: dialog.orderState.dragged === page

                        objectName: "reorder-card-" + page
                        x: grid.cellX(position)
                        y: grid.cellY(position)
                        width: grid.cardWidth
                        height: grid.cardHeight
                        Behavior on x { enabled: card.active; NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }
                        Behavior on y { enabled: card.active; NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

                        Loader {
                            id: card
                            anchors.fill: parent
                            active: grid.gridWidth > 0 && (cell.dragging || grid.near(cell.position))
                            sourceComponent: Item {
                                PageCard {
                                    anchors.fill: parent
                                    renderer: dialog.renderer
                                    page: cell.page
                                    position: cell.position
                                    aspect: dialog.orderState.aspect(cell.page)
                                    pixelWidth: (grid.slot - 24) * grid.dpr
                                    selected: dialog.orderState.selected === cell.page
                                    ghost: cell.dragging
                                    lifted: false
                                    font: dialog.font
                                }

                                HoverHandler {
                                    cursorShape: dialog.orderState.dragged >= 0 ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                                }
                                TapHandler {
                                    onTapped: dialog.orderState.selected = cell.page
                                }
                                DragHandler {
                                    id: drag
                                    target: null
                                    dragThreshold: 2
                                    onActiveChanged: {
                                        if (active) {
                                            dialog.orderState.dragged = cell.page
                                        } else if (dialog.orderState.dragged === cell.page) {
                                            dialog.orderState.dragged = -1
                                        }
                                    }
                                    onCentroidChanged: {
                                        if (!active)
                                            return
                                        const point = grid.contentItem.mapFromItem(null, centroid.scenePosition.x,
                                                                                   centroid.scenePosition.y)
                                        floating.x = point.x - floating.width / 2
                                        floating.y = point.y - floating.height / 2
                                        const target = grid.cellAt(point.x, point.y)
                                        if (target >= 0 && dialog.orderState.order[target] !== cell.page)
                                            dialog.orderState.moveTo(cell.page, target)
                                    }
                                }
                            }
                        }
                    }
                }

                PageCard {
                    id: floating
                    objectName: "reorder-floating"
                    visible: dialog.orderState.dragged >= 0
                    z: 10
                    width: grid.slot - 12
                    height: (grid.slot - 12) / 0.72
                    renderer: dialog.renderer
                    page: Math.max(0, dialog.orderState.dragged)
                    position: dialog.positions[page]
                    aspect: dialog.orderState.aspect(page)
                    pixelWidth: (grid.slot - 24) * grid.dpr
                    selected: false
                    ghost: false
                    lifted: true
                    font: dialog.font
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            BarButton {
                objectName: "reorder-back"
                symbol: "arrow_back"
                tip: "Geselecteerde pagina naar voren (Alt+←)"
                enabled: dialog.orderState.canMoveBack
                onClicked: dialog.orderState.nudge(-1)
            }
            BarButton {
                objectName: "reorder-on"
                symbol: "arrow_forward"
                tip: "Geselecteerde pagina naar achteren (Alt+→)"
                enabled: dialog.orderState.canMoveOn
                onClicked: dialog.orderState.nudge(1)
            }
            Button {
                objectName: "reorder-restore"
                text: "Herstellen"
                flat: true
                enabled: dialog.orderState.isChanged
                onClicked: dialog.orderState.restore()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "reorder-cancel"
                text: "Annuleren"
                flat: true
                onClicked: dialog.orderState.cancel()
            }
            Button {
                objectName: "reorder-apply"
                text: "Toepassen"
                highlighted: true
                enabled: dialog.orderState.isChanged
                onClicked: dialog.orderState.apply()
            }
        }
    }
}
