// The search hits of one page over the page: other hits amber, the current
// hit orange with a dark orange outline; each rectangle grown by a pixel.
// Pointer events pass through.
import QtQuick
import Folvane

Item {
    id: pageLayer

    property DocumentSearch search
    property int page
    property real pageWidth
    property real pageHeight

    objectName: "searchHighlights-" + page
    enabled: false

    Repeater {
        model: {
            // The revision is used, not only read: a read whose value is
            // dropped may be compiled away, and the hits would then stay as
            // they were when the layer was made.
            if (!pageLayer.search || pageLayer.search.revision < 0)
                return []
            return pageLayer.search.highlightsOn(pageLayer.page, pageLayer.pageWidth, pageLayer.pageHeight)
        }
        Rectangle {
            required property var modelData
            objectName: modelData.current ? "currentHit" : ""
            x: modelData.x
            y: modelData.y
            width: modelData.width
            height: modelData.height
            radius: 2
            color: modelData.current ? "#88FF9800" : "#66FFD54F"
            border.width: modelData.current ? 1.5 : 0
            border.color: "#E65100"
        }
    }
}
