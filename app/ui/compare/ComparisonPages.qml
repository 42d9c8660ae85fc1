// Two columns of pages, the old document left and the new one right, one row
// per page pair; a toolbar counts the changes, jumps between changed pages,
// zooms and can hide the unchanged pages.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ColumnLayout {
    id: view

    required property var comparison
    readonly property color removedColour: "#B42318"
    readonly property color addedColour: "#067647"
    property alias pagesModel: pagesState
    property alias list: rowList

    spacing: 0

    ComparisonPagesState {
        id: pagesState
        comparison: view.comparison
        availableWidth: scrollArea.width
    }

    function navigate(direction) {
        const target = pagesState.navigate(direction, rowList.contentY - rowList.originY,
                                           Math.max(0, rowList.contentHeight - rowList.height))
        if (target < 0)
            return
        jump.stop()
        jump.from = rowList.contentY
        jump.to = target + rowList.originY
        jump.start()
    }

    NumberAnimation {
        id: jump
        target: rowList
        property: "contentY"
        duration: 260
        easing.type: Easing.OutCubic
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: toolbar.implicitHeight + 16
        color: Theme.surfaces.panel
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.surfaces.border
        }
        Flow {
            id: toolbar
            x: 16
            y: 8
            width: parent.width - 32
            spacing: 16

            Label {
                objectName: "verwijderdTelling"
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: "Verwijderd (" + view.comparison.removed + ")"
                textFormat: Text.PlainText
                color: view.removedColour
                font.strikeout: true
            }
            Label {
                objectName: "nieuwTelling"
                height: 36
                verticalAlignment: Text.AlignVCenter
                text: "Nieuw (" + view.comparison.added + ")"
                textFormat: Text.PlainText
                color: view.addedColour
            }
            Row {
                spacing: 4
                BarButton {
                    objectName: "vorigeWijziging"
                    symbol: "arrow_up"
                    tip: "Vorige wijziging"
                    enabled: pagesState.changedCount > 0
                    onClicked: view.navigate(-1)
                }
                Label {
                    objectName: "positie"
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 12
                    text: pagesState.positionText
                    textFormat: Text.PlainText
                }
                BarButton {
                    objectName: "volgendeWijziging"
                    symbol: "arrow_down"
                    tip: "Volgende wijziging"
                    enabled: pagesState.changedCount > 0
                    onClicked: view.navigate(1)
                }
            }
            Row {
                spacing: 4
                BarButton {
                    objectName: "uitzoomen"
                    symbol: "minus"
                    tip: "Uitzoomen"
                    enabled: pagesState.canZoomOut
                    onClicked: pagesState.zoomOut()
                }
                ToolButton {
                    objectName: "zoomTekst"
                    text: pagesState.zoomText
                    contentItem: PlainButtonText {}
                    focusPolicy: Qt.NoFocus
                    ToolTip.visible: hovered
                    ToolTip.delay: 450
                    ToolTip.text: "Passend naast elkaar"
                    onClicked: pagesState.resetZoom()
                }
                BarButton {
                    objectName: "inzoomen"
                    symbol: "plus"
                    tip: "Inzoomen"
                    enabled: pagesState.canZoomIn
                    onClicked: pagesState.zoomIn()
                }
            }
            CheckBox {
                objectName: "alleenGewijzigd"
                text: "Alleen gewijzigde pagina’s"
                font.pixelSize: 12
                checked: pagesState.onlyChanged
                enabled: pagesState.changedCount > 0
                onToggled: {
                    jump.stop()
                    pagesState.onlyChanged = checked
                    rowList.positionViewAtBeginning()
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.fillHeight: false
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        spacing: 24
        Label {
            objectName: "oudeNaam"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Oud: " + view.comparison.oldDocument.name
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Label {
            objectName: "nieuweNaam"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: "Nieuw: " + view.comparison.newDocument.name
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Flickable {
        id: scrollArea
        objectName: "horizontaal"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        contentWidth: pagesState.contentWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

        Rectangle {
            anchors.fill: parent
            parent: scrollArea
            z: -1
            color: Qt.rgba(Theme.surfaces.border.r, Theme.surfaces.border.g, Theme.surfaces.border.b, 0.25)
        }

        ListView {
            id: rowList
            objectName: "rijen"
            width: pagesState.contentWidth
            height: scrollArea.height
            clip: true
            model: pagesState.rows
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            reuseItems: false
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Item {
                id: row
                required property var modelData
                readonly property real pageWidth: pagesState.pageWidth
                objectName: "rij-" + modelData.oldPage + "-" + modelData.newPage
                width: rowList.width
                height: modelData.rowHeight

                Row {
                    x: 16
                    y: 8
                    spacing: 24
                    ComparisonColumn {
                        comparison: view.comparison
                        oldSide: true
                        pageIndex: row.modelData.oldPage
                        pageWidth: row.pageWidth
                        boxHeight: row.modelData.pageHeight
                    }
                    ComparisonColumn {
                        comparison: view.comparison
                        oldSide: false
                        pageIndex: row.modelData.newPage
                        pageWidth: row.pageWidth
                        boxHeight: row.modelData.pageHeight
                    }
                }
            }
        }
    }
}
