// The zoom menu: page width, whole page and the fixed zoom steps. Its anchor
// (the zoom chip, or the compact toolbar's zoom icon) toggles it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Item {
    id: zoomMenu

    // The face of the anchor.
    default property alias face: holder.data
    signal setZoom(real zoom)
    signal fitWidth()
    signal fitPage()
    readonly property alias menu: menu
    readonly property list<real> presets: [0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0]

    implicitWidth: anchorButton.implicitWidth
    implicitHeight: anchorButton.implicitHeight

    AbstractButton {
        id: anchorButton
        objectName: "zoomMenuButton"
        anchors.fill: parent
        padding: 0
        hoverEnabled: true
        focusPolicy: Qt.NoFocus
        onClicked: menu.toggle()
        contentItem: Item {
            id: holder
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        background: Rectangle {
            radius: 8
            color: menu.visible || anchorButton.down
                   ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
                   : anchorButton.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06)
                   : "transparent"
        }
    }

    ToolbarMenu {
        id: menu
        objectName: "zoomMenu"
        anchor: anchorButton
        gap: 6
        cornerRadius: 12

        MenuItem {
            objectName: "zoomFitWidth"
            text: "Paginabreedte"
            contentItem: ZoomMenuRow { symbol: "fit_width"; text: "Paginabreedte"; keys: "Ctrl+0" }
            onTriggered: zoomMenu.fitWidth()
        }
        MenuItem {
            objectName: "zoomFitPage"
            text: "Hele pagina"
            contentItem: ZoomMenuRow { symbol: "fit_page"; text: "Hele pagina" }
            onTriggered: zoomMenu.fitPage()
        }
        MenuSeparator {}
    }

    // The steps join the menu after the fixed entries.
    Instantiator {
        model: zoomMenu.presets
        delegate: MenuItem {
            required property real modelData
            objectName: "zoomPreset-" + Math.round(modelData * 100)
            text: Math.round(modelData * 100) + "%"
            contentItem: ZoomMenuRow { text: Math.round(modelData * 100) + "%"; keys: modelData === 1.0 ? "Ctrl+1" : "" }
            onTriggered: zoomMenu.setZoom(modelData)
        }
        onObjectAdded: (index, object) => menu.insertItem(3 + index, object)
        onObjectRemoved: (index, object) => menu.removeItem(object)
    }

    component ZoomMenuRow: Row {
        property string symbol
        property string text
        property string keys
        spacing: 12
        Item {
            width: 18
            height: 18
            anchors.verticalCenter: parent.verticalCenter
            Symbol {
                anchors.fill: parent
                visible: parent.parent.symbol !== ""
                name: parent.parent.symbol
                size: 18
                color: Theme.onSurface
            }
        }
        Label {
            width: 140
            anchors.verticalCenter: parent.verticalCenter
            text: parent.text
            textFormat: Text.PlainText
            color: Theme.onSurface
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: parent.keys
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.surfaces.muted
        }
    }
}
