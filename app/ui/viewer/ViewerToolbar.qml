// The bar at the top of the viewer. Its document row holds closing, the
// thumbnail toggle, the title, the page navigator and the zoom; the commands,
// menus and tools join it as they become part of the viewer. Narrow windows
// get one compact row with the title and "Pagina x van n".
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Rectangle {
    id: bar

    required property string title
    required property bool compact
    required property int currentPage
    required property int pageCount
    required property real zoom
    required property bool thumbsShown
    required property bool thumbsAvailable
    signal closeRequested()
    signal thumbsToggled()
    signal goToPage(int page)
    signal zoomInRequested()
    signal zoomOutRequested()

    implicitHeight: compact ? 56 : 48
    color: Theme.surfaces.panel

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.surfaces.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 10
        spacing: 4

        BarButton {
            objectName: "closeViewer"
            symbol: "back"
            tip: bar.compact ? "Sluiten" : "Sluiten (Esc)"
            onClicked: bar.closeRequested()
        }

        BarButton {
            objectName: "thumbsToggle"
            visible: !bar.compact && bar.thumbsAvailable
            symbol: "side_panel"
            active: bar.thumbsShown
            tip: bar.thumbsShown ? "Miniaturen verbergen (Ctrl+B)" : "Miniaturen tonen (Ctrl+B)"
            onClicked: bar.thumbsToggled()
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 6
            spacing: 0
            Label {
                objectName: "documentTitle"
                Layout.fillWidth: true
                text: bar.title
                textFormat: Text.PlainText
                font.pixelSize: bar.compact ? 15 : 14
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "compactPageLine"
                visible: bar.compact
                text: "Pagina " + (bar.currentPage + 1) + " van " + bar.pageCount
                font.pixelSize: 12
                color: Theme.surfaces.muted
            }
        }

        Divider { visible: !bar.compact }

        PageNavigator {
            visible: !bar.compact
            currentPage: bar.currentPage
            pageCount: bar.pageCount
            onGoToPage: page => bar.goToPage(page)
        }

        Divider { visible: !bar.compact }

        BarButton {
            objectName: "zoomOut"
            visible: !bar.compact
            symbol: "minus"
            tip: "Uitzoomen (Ctrl -)"
            onClicked: bar.zoomOutRequested()
        }

        Rectangle {
            objectName: "zoomChip"
            visible: !bar.compact
            implicitWidth: Math.max(64, percent.implicitWidth + 20)
            implicitHeight: 30
            radius: 7
            color: Theme.surfaces.panel
            border.width: 1
            border.color: Theme.surfaces.border
            Label {
                id: percent
                anchors.centerIn: parent
                text: Math.round(bar.zoom * 100) + "%"
                font.pixelSize: 13
                font.weight: Font.Medium
            }
        }

        BarButton {
            objectName: "zoomIn"
            visible: !bar.compact
            symbol: "plus"
            tip: "Inzoomen (Ctrl +)"
            onClicked: bar.zoomInRequested()
        }
    }

    component Divider: Rectangle {
        Layout.preferredWidth: 1
        Layout.preferredHeight: 24
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        color: Theme.surfaces.border
    }
}
