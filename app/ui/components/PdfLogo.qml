// The word logo: the mark and the letters "df", standing on one line.
import QtQuick
import Folvane

Row {
    id: logo

    property real size: 26

    spacing: 0.06 * size

    PdfMark {
        size: logo.size
        ink: Theme.onSurface
    }

    Text {
        text: "df"
        color: Theme.onSurface
        font.family: Theme.fontFamily
        font.pointSize: 0.98 * logo.size * 0.75
        font.weight: Font.Bold
        font.letterSpacing: -0.04 * logo.size
        lineHeightMode: Text.ProportionalHeight
        lineHeight: 1.0
        // Its baseline sits 0.155 × size above the mark's foot.
        y: logo.size - 0.155 * logo.size - baselineOffset
    }
}
