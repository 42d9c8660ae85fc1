// A small icon button of the viewer's bar with a tooltip; `active` marks a
// button whose panel or mode is on.
import QtQuick
import QtQuick.Controls.Material
import Folvane

ToolButton {
    id: button

    property string symbol
    property string tip
    property bool active: false

    implicitWidth: 36
    implicitHeight: 36
    padding: 6
    focusPolicy: Qt.NoFocus
    PlainToolTip {
        visible: button.hovered && button.tip !== ""
        text: button.tip
    }

    background: Rectangle {
        radius: 8
        color: button.active ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.28)
             : button.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)
             : "transparent"
    }
    contentItem: Symbol {
        name: button.symbol
        size: 20
        color: Theme.onSurface
        opacity: button.enabled ? 1 : 0.35
    }
}
