// The toolbar's zoom: the zoom as a percentage on a chip that opens the zoom
// menu, between the zoom-out and zoom-in buttons when those are shown.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

RowLayout {
    id: control

    required property real zoom
    property bool steps: true
    signal zoomIn()
    signal zoomOut()
    signal setZoom(real zoom)
    signal fitWidth()
    signal fitPage()

    // The zoom × 100 to the nearest whole number, halves away from zero.
    function percent(zoom) {
        const hundred = zoom * 100
        return (hundred < 0 ? -Math.round(-hundred) : Math.round(hundred)) + "%"
    }

    spacing: 2

    BarIconButton {
        objectName: "zoomOut"
        visible: control.steps
        symbol: "minus"
        tip: "Uitzoomen (Ctrl -)"
        onTriggered: control.zoomOut()
    }

    ZoomMenu {
        id: zoomMenu
        onSetZoom: zoom => control.setZoom(zoom)
        onFitWidth: control.fitWidth()
        onFitPage: control.fitPage()

        Rectangle {
            objectName: "zoomChip"
            implicitWidth: Math.max(64, chipRow.implicitWidth + 16)
            implicitHeight: 30
            radius: 7
            color: Theme.surfaces.panel
            border.width: 1
            border.color: Theme.surfaces.border
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 2
                Label {
                    objectName: "zoomPercent"
                    anchors.verticalCenter: parent.verticalCenter
                    text: control.percent(control.zoom)
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "drop_down"
                    size: 16
                    color: Theme.surfaces.muted
                }
            }
        }
    }

    BarIconButton {
        objectName: "zoomIn"
        visible: control.steps
        symbol: "plus"
        tip: "Inzoomen (Ctrl +)"
        onTriggered: control.zoomIn()
    }
}
