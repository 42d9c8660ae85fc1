// One page as a card: a white sheet of the page's drawn size with a soft
// shadow, holding the renderer's picture of the page. The picture fades in
// when it first arrives; a sharper one replaces it without a fade.
import QtQuick
import Folvane

Item {
    id: tile

    required property var renderer
    required property int page
    // Ask the renderer for a picture at this width (not while pinching: the
    // shown picture is scaled until the pinch ends).
    property bool request: true
    // Names the picture for tests and measurements.
    property string imageName

    PageShadow {
        anchors.fill: parent
        radius: 2
    }

    Rectangle {
        id: sheet
        anchors.fill: parent
        radius: 2
        color: "white"
        clip: true

        PageImage {
            objectName: tile.imageName
            anchors.fill: parent
            renderer: tile.renderer
            page: tile.page
            autoRequest: tile.request
            opacity: hasImage ? 1 : 0
            Behavior on opacity {
                NumberAnimation { duration: 160 }
            }
        }
    }
}
