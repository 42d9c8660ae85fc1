// The comment screens build without a document: the layer lets the pointer
// through outside the read and comment tools, the panel waits for its first
// load, and the marker and dialog show what they are given.
import QtQuick
import QtQuick.Controls
import QtTest
import Folvane

Item {
    id: window
    width: 900
    height: 800

    Component {
        id: layerComponent
        CommentLayer { width: 595; height: 842; pageWidth: 595; pageHeight: 842; page: 0 }
    }
    Component {
        id: panelComponent
        CommentPanel { height: 600 }
    }
    Component {
        id: markerComponent
        CommentMarker { size: 24 }
    }
    Component {
        id: avatarComponent
        CommentAvatar { diameter: 32; initials: "<b>AB</b>" }
    }
    Component {
        id: dialogComponent
        CommentDialog {}
    }

    TestCase {
        name: "CommentScreens"
        when: windowShown

        function test_layer_follows_the_tools() {
            const layer = createTemporaryObject(layerComponent, window)
            verify(layer)
            compare(layer.enabled, false)
            layer.readTool = true
            compare(layer.enabled, true)
            compare(layer.model.markers.length, 0)
        }

        function test_panel_waits_for_its_first_load() {
            const panel = createTemporaryObject(panelComponent, window)
            verify(panel)
            compare(panel.width, 340)
            compare(panel.model.loaded, false)
        }

        function test_marker_scales_when_selected() {
            const marker = createTemporaryObject(markerComponent, window, { replies: 3 })
            verify(marker)
            marker.selected = true
            tryCompare(marker, "scale", 1.12)
        }

        function test_avatar_shows_letters_as_written() {
            const avatar = createTemporaryObject(avatarComponent, window)
            verify(avatar)
            compare(avatar.children[0].textFormat, Text.PlainText)
            compare(avatar.children[0].text, "<b>AB</b>")
        }

        function test_dialog_without_model() {
            const dialog = createTemporaryObject(dialogComponent, window)
            verify(dialog)
            dialog.open()
            tryCompare(dialog, "opened", true)
            dialog.close()
        }
    }
}
