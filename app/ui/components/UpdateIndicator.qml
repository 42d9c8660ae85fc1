// Shows its content with a small badge dot while an update is offered.
import QtQuick
import Folvane

Item {
    id: indicator

    property QtObject updates: AppUpdates
    default property alias content: holder.data
    readonly property bool badgeShown: indicator.updates.hasOffer

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "updateBadge"
        visible: indicator.badgeShown
        width: 9
        height: 9
        radius: 4.5
        x: indicator.width - width / 2 - 1
        y: -height / 2 + 1
        color: Theme.accent
        border.width: 1.5
        border.color: Theme.surfaces.panel
    }
}
