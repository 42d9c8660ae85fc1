// The shadow under a page card: a close, sharp shadow one pixel down and a
// wide, soft one six pixels down, both in the theme's shadow colour. Drawn as
// a few widening rounded outlines of falling strength, which costs nothing
// per frame.
import QtQuick
import Folvane

Item {
    id: shadow

    property real radius: 2
    readonly property color tint: Theme.surfaces.shadow

    // Close shadow: offset (0, 1), blur 2.
    Rectangle {
        x: -1
        y: 0
        width: shadow.width + 2
        height: shadow.height + 2
        radius: shadow.radius + 1
        color: Qt.rgba(shadow.tint.r, shadow.tint.g, shadow.tint.b, shadow.tint.a * 0.5)
    }

    // Soft shadow: offset (0, 6), blur 18, spread −2.
    Repeater {
        model: 6
        Rectangle {
            required property int index
            readonly property real grow: -2 + index * 3
            x: -grow
            y: 6 - grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + Math.max(grow, 0)
            color: Qt.rgba(shadow.tint.r, shadow.tint.g, shadow.tint.b, shadow.tint.a * 0.16 * (6 - index) / 6)
        }
    }
}
