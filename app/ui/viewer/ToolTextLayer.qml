// A page's text layer while one tool is current: existing text is edited in
// place (on a double tap with the read tool, on a single tap with the text
// tool). Nothing is made while the tool is another one.
import QtQuick
import Folvane

Item {
    id: slot

    property int page
    property real pageWidth
    property real pageHeight
    property EditSession session: null
    property var flows: null  // a ViewerFlows
    // The tool this layer belongs to is the current one.
    property bool shown: false
    property bool doubleTap: false
    // The page width in points.
    property real pageWidthPt
    signal notice(string text)

    function editAt(x, y) {
        if (layerLoader.item) layerLoader.item.editAt(x, y)
    }

    Loader {
        id: layerLoader
        anchors.fill: parent
        active: slot.shown && slot.session !== null && slot.pageWidthPt > 0
        sourceComponent: TextLayer {
            session: slot.session
            page: slot.page
            pageWidthPt: slot.pageWidthPt
            doubleTap: slot.doubleTap
            flows: slot.flows
            onNotice: text => slot.notice(text)
        }
    }
}
