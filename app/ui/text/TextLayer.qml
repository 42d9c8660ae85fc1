// Makes a page's existing text editable in place: an invisible hotspot over
// every text block (a single tap with the text tool, a double tap with the
// read tool), the inline editor over the block being edited with its font
// chip, and the new text of committed edits until the page is drawn again.
// Its TextLayerModel decides everything.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Item {
    id: pageLayer

    required property EditSession session
    required property int page
    // The page width in points (the rendered width is the layer's own).
    required property real pageWidthPt
    // Set with the read tool: editing starts on a double tap.
    property bool doubleTap: false
    // The viewer's flows (commits go through them when set).
    property var flows: null  // a ViewerFlows

    signal notice(string text)

    objectName: "textLayer"

    TextLayerModel {
        id: textModel
        session: pageLayer.session
        page: pageLayer.page
        renderedWidth: pageLayer.width
        renderedHeight: pageLayer.height
        pageWidthPt: pageLayer.pageWidthPt
        doubleTap: pageLayer.doubleTap
        flows: pageLayer.flows
        context: pageLayer
        onNotice: text => pageLayer.notice(text)
    }

    Component.onDestruction: textModel.leave()

    // A double click at (x, y) with the read tool: edits the block there.
    function editAt(x, y) {
        if (!pageLayer.doubleTap) return
        for (const spot of textModel.hotspots) {
            if (x >= spot.x && x <= spot.x + spot.width && y >= spot.y && y <= spot.y + spot.height) {
                textModel.startEdit(spot.block, y)
                return
            }
        }
    }

    Repeater {
        model: textModel.hotspots
        delegate: Item {
            id: hotspotBox
            required property var modelData
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height

            // With the read tool the press goes on to the text selection
            // below (a drag that starts on text selects it); its double click
            // comes back through editAt.
            MouseArea {
                id: hotspot
                objectName: "textHotspot"
                anchors.fill: parent
                hoverEnabled: !pageLayer.doubleTap
                cursorShape: Qt.IBeamCursor
                acceptedButtons: pageLayer.doubleTap ? Qt.NoButton : Qt.LeftButton
                onClicked: mouse => textModel.startEdit(hotspotBox.modelData.block, hotspotBox.y + mouse.y)

                Rectangle {
                    anchors.fill: parent
                    radius: 3
                    color: Theme.withAlpha(Theme.primary, 0.08)
                    border.color: Theme.withAlpha(Theme.primary, 0.5)
                    opacity: hotspot.containsMouse && !pageLayer.doubleTap ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 160 } }
                }
            }
        }
    }

    Repeater {
        model: textModel.pendingBoxes
        delegate: Rectangle {
            required property var modelData
            // Laid out at a whole pixel size and scaled, as the editor does.
            readonly property int layoutPixels: Math.max(1, Math.round(modelData.pixelSize))
            readonly property real textScale: modelData.pixelSize / layoutPixels
            // The face as wide as the editor drew it.
            readonly property real stretch: modelData.stretch !== undefined ? modelData.stretch : 1
            objectName: "pendingTextBox"
            x: modelData.x - 1
            y: modelData.y - 1
            color: "white"
            width: modelData.multiLine ? modelData.width + 2 : Math.max(modelData.width + 2, pendingText.implicitWidth * textScale * stretch + 2)
            height: Math.max(modelData.height + 2, pendingText.implicitHeight * textScale + 2)
            Text {
                id: pendingText
                objectName: "pendingText"
                x: 1
                y: 1
                scale: parent.textScale
                transformOrigin: Item.TopLeft
                transform: Scale { xScale: pendingText.parent.stretch }
                width: parent.modelData.multiLine ? (parent.modelData.width + 2) / parent.textScale / parent.stretch : undefined
                text: parent.modelData.text
                textFormat: Text.PlainText
                wrapMode: parent.modelData.multiLine ? Text.Wrap : Text.NoWrap
                lineHeight: 1.2
                color: parent.modelData.color
                font.family: parent.modelData.family
                font.pixelSize: parent.layoutPixels
                font.weight: parent.modelData.weight
                font.italic: parent.modelData.italic
            }
        }
    }

    Loader {
        id: editorLoader
        readonly property string key: textModel.editor.key !== undefined ? textModel.editor.key : ""
        active: false
        onKeyChanged: {
            active = false
            active = key !== ""
        }
        Component.onCompleted: active = key !== ""
        sourceComponent: TextInlineEditor {
            layerModel: textModel
        }
    }
}
