// The shadow under page cards looks the same drawn from its stretched
// picture as drawn from its outlines, at the sizes cards have, and a sheet
// too small for the picture's corners still gets the outlines.
import QtQuick
import QtTest
import Folvane

Item {
    id: window
    width: 700
    height: 500

    Component {
        id: sceneComponent
        // A shadow on a white ground, with room for its spill.
        Rectangle {
            id: scene
            property alias shadow: shadow
            color: "white"
            width: shadow.width + 40
            height: shadow.height + 40
            PageShadow {
                id: shadow
                x: 20
                y: 14
            }
        }
    }

    TestCase {
        name: "PageShadow"
        when: windowShown

        function scene(width, height, radius, tint, picture) {
            const made = createTemporaryObject(sceneComponent, window)
            made.shadow.width = width
            made.shadow.height = height
            made.shadow.radius = radius
            made.shadow.tint = tint
            made.shadow.picture = picture
            return made
        }

        function picture(shadow) {
            for (let i = 0; i < shadow.children.length; ++i) {
                if (shadow.children[i].objectName === "shadowPicture")
                    return shadow.children[i]
            }
            return null
        }

        function test_picture_matches_outlines_data() {
            return [
                { tag: "page card", width: 112, height: 158, radius: 2, tint: "#ff000000", most: 4 },
                { tag: "wide page, theme tint", width: 300, height: 120, radius: 2, tint: "#1f1b1d22", most: 4 },
                { tag: "merge row", width: 240, height: 56, radius: 12, tint: "#ff204060", most: 4 },
                // The picture's edges land on whole pixels: up to half a
                // pixel off at the far edges, a few levels in the theme's
                // faint tint.
                { tag: "fractional size", width: 97.5, height: 133.25, radius: 2, tint: "#1f1b1d22", most: 16 },
            ]
        }

        function test_picture_matches_outlines(data) {
            const drawn = scene(data.width, data.height, data.radius, data.tint, true)
            const outlined = scene(data.width, data.height, data.radius, data.tint, false)
            // Side by side: a grab is of the window.
            outlined.x = Math.ceil(drawn.width) + 10
            verify(drawn.shadow.patched)
            verify(!outlined.shadow.patched)
            const image = picture(drawn.shadow)
            tryCompare(image, "status", Image.Ready)
            verify(image.visible)
            waitForRendering(outlined)
            const a = grabImage(drawn)
            const b = grabImage(outlined)
            compare(a.width, b.width)
            compare(a.height, b.height)
            let worst = 0
            let where = ""
            for (let y = 0; y < a.height; ++y) {
                for (let x = 0; x < a.width; ++x) {
                    const p = a.pixel(x, y)
                    const q = b.pixel(x, y)
                    const d = Math.max(Math.abs(p.r - q.r), Math.abs(p.g - q.g), Math.abs(p.b - q.b)) * 255
                    if (d > worst) {
                        worst = d
                        where = x + "," + y
                    }
                }
            }
            verify(worst <= data.most, "largest difference " + worst + " at " + where)
        }

        function test_a_sheet_too_small_for_the_corners_gets_the_outlines() {
            const small = scene(6, 8, 2, "#ff000000", true)
            verify(!small.shadow.patched)
            verify(!picture(small.shadow).visible)
            waitForRendering(small)
            // The close shadow still shows below the sheet.
            const image = grabImage(small)
            verify(image.pixel(20 + 3, 14 + 8 + 1).r < 0.9)
        }
    }
}
