// The bottom tool bar of a narrow viewer: one equal cell per tool that the
// document's lock shows, in toolbar order.
import QtQuick
import QtQuick.Layouts
import Folvane

Rectangle {
    id: mobile

    required property string tool
    required property var visibleTools
    signal toolChosen(string tool)

    objectName: "mobileToolBar"
    implicitHeight: 60
    color: Theme.surfaces.panel

    ToolTable { id: table }

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.surfaces.border
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 1
        spacing: 0
        Repeater {
            model: table.visible(mobile.visibleTools)
            ViewerToolButton {
                required property var modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                tool: modelData
                compact: true
                current: mobile.tool === modelData.name
                onChosen: name => mobile.toolChosen(name)
            }
        }
    }
}
