// The toolbar's icon button: 34 × 32 with a 19-pixel icon and a tooltip.
// Without an action (`offered` false) it is inert and drawn greyed; active,
// its background is the accent at 28 % and its icon the deep accent.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

AbstractButton {
    id: button

    property string tip
    property string symbol
    property bool active: false
    // Whether the button has an action; an absent one is inert.
    property bool offered: true
    signal triggered()

    readonly property bool live: offered && enabled

    implicitWidth: 34
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onClicked: if (button.live) button.triggered()

    background: Rectangle {
        radius: 8
        color: button.active ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.28)
             : button.live && button.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)
             : "transparent"
    }
    contentItem: Symbol {
        name: button.symbol
        size: 19
        color: !button.live ? Theme.surfaces.muted
             : button.active ? Theme.deepAccent
             : Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.82)
        opacity: button.live ? 1 : 0.5
    }

    PlainToolTip {
        // Not over the menu or panel the button has opened.
        visible: button.hovered && button.tip !== "" && !button.active
        text: button.tip
    }
}
