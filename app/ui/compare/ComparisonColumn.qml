// One side of a compared row: the page's label and the page, or, for a page
// the other document alone has, an empty line and a bordered box saying so.
import QtQuick
import QtQuick.Controls
import Folvane

Column {
    id: column

    required property var comparison
    required property bool oldSide
    required property int pageIndex      // -1: the page is missing on this side
    required property real pageWidth
    required property real boxHeight     // the row's page height

    readonly property var document: oldSide ? comparison.oldDocument : comparison.newDocument

    function pageHeight() {
        const size = document.pageSize(pageIndex)
        const w = isFinite(size.width) && size.width > 0 ? size.width : 1
        const h = isFinite(size.height) && size.height > 0 ? size.height : 1
        return pageWidth * h / w
    }

    width: pageWidth

    Label {
        width: column.pageWidth
        height: 24
        font.pixelSize: 12
        color: Theme.surfaces.muted
        text: column.pageIndex >= 0 ? "Pagina " + (column.pageIndex + 1) + " van " + column.document.pageCount : ""
        textFormat: Text.PlainText
    }

    Loader {
        width: column.pageWidth
        height: column.pageIndex >= 0 ? column.pageHeight() : column.boxHeight
        sourceComponent: column.pageIndex >= 0 ? pageComponent : missingComponent
    }

    Component {
        id: pageComponent
        ComparisonPdfPage {
            document: column.document
            pageIndex: column.pageIndex
            oldSide: column.oldSide
            marks: column.comparison.marks(column.oldSide, column.pageIndex)
        }
    }

    Component {
        id: missingComponent
        Rectangle {
            objectName: column.oldSide ? "ontbrekend-oud" : "ontbrekend-nieuw"
            color: "transparent"
            radius: 2
            border.width: 1
            border.color: Theme.surfaces.border
            Label {
                anchors.centerIn: parent
                font.pixelSize: 12
                color: Theme.surfaces.muted
                text: column.oldSide ? "Pagina toegevoegd in nieuwe PDF" : "Pagina verwijderd uit oude PDF"
                textFormat: Text.PlainText
            }
        }
    }
}
