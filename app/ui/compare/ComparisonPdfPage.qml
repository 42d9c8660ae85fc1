// One compared page: the viewer's page card from the document's page cache
// and, only when the page has marks, the marks over it.
import QtQuick
import Folvane

Item {
    id: page

    required property var document
    required property int pageIndex
    required property var marks
    required property bool oldSide

    PageTile {
        anchors.fill: parent
        renderer: page.document.pages
        page: page.pageIndex
        imageName: (page.oldSide ? "oud-" : "nieuw-") + page.pageIndex
    }

    Loader {
        anchors.fill: parent
        active: page.marks.length > 0
        sourceComponent: ComparisonHighlightPainter {
            objectName: (page.oldSide ? "markeringen-oud-" : "markeringen-nieuw-") + page.pageIndex
            marks: page.marks
            oldSide: page.oldSide
            image: page.document.pages.listen(page.pageIndex)
        }
    }
}
