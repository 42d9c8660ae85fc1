// The shadow under a page card: a close, sharp shadow one pixel down and a
// wide, soft one six pixels down, both in the theme's shadow colour, drawn as
// a few widening rounded outlines of falling strength. A shadow of the usual
// sizes is one stretched picture of those outlines (made once per colour,
// radius and pixel density); only a sheet too small for its corners draws the
// outlines themselves.
import QtQuick
import QtQuick.Window
import Folvane

Item {
    id: shadow

    property real radius: 2
    property color tint: Theme.surfaces.shadow
    // Draw from the picture where the size allows (the outlines otherwise).
    property bool picture: true
    readonly property var patch: PageShadows.patch(tint, radius, Screen.devicePixelRatio)
    readonly property bool patched: picture && width >= patch.minWidth && height >= patch.minHeight

    // The picture covers the sheet and the shadow's spill: 13 px either side,
    // 7 above, 19 below. It is drawn at one picture pixel per device pixel.
    BorderImage {
        objectName: "shadowPicture"
        visible: shadow.patched
        x: -13
        y: -7
        width: (shadow.width + 26) * shadow.patch.scale
        height: (shadow.height + 26) * shadow.patch.scale
        scale: 1 / shadow.patch.scale
        transformOrigin: Item.TopLeft
        source: shadow.patched ? shadow.patch.source : ""
        border.left: shadow.patch.left
        border.right: shadow.patch.right
        border.top: shadow.patch.top
        border.bottom: shadow.patch.bottom
    }

    // The outlines, made only for a sheet too small for the picture: a card
    // of the usual size makes none of these items, also not while it has no
    // size yet.
    readonly property bool outlined: !patched && width > 0 && height > 0
    property Item outlines: null
    onOutlinedChanged: {
        if (outlined && !outlines) {
            outlines = outlinesComponent.createObject(shadow)
        } else if (!outlined && outlines) {
            outlines.destroy()
            outlines = null
        }
    }

    Component {
        id: outlinesComponent
        Item {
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
    }
}
