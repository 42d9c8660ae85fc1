// The text tool over the page where no hotspot of its text lies: a click
// makes a new text box there and starts typing in it, or, when the page's
// text had not been read yet and the click lies on it, opens that text's
// editor (the viewer ignores the click that just ended typing).
import QtQuick
import Folvane

MouseArea {
    id: catcher

    property int page: 0
    property real pageWidth: 0
    property real pageHeight: 0
    required property ViewerState viewer

    objectName: "textBoxCatcher-" + page
    enabled: viewer.tool === "text"
    cursorShape: Qt.IBeamCursor
    onClicked: mouse => {
        if (catcher.pageWidth > 0 && catcher.pageHeight > 0)
            catcher.viewer.textToolClick(catcher.page, mouse.x / catcher.pageWidth, mouse.y / catcher.pageHeight,
                                         catcher.pageWidth, catcher.pageHeight)
    }
}
