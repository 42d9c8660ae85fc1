// The redaction tool's row in the toolbar: search and mark, the number of
// marks with "Alles wissen", and a hint about what saving does.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

RowLayout {
    id: bar

    property EditSession session
    readonly property int marks: session ? session.redactionCount : 0
    readonly property color red: "#E5484D"
    // A place the view should show: the first mark the search made.
    signal reveal(int page, rect area)

    objectName: "redactBar"
    spacing: 8

    Button {
        objectName: "redact-search"
        flat: true
        text: "Tekst zoeken…"
        icon.width: 18
        icon.height: 18
        leftPadding: 34
        Symbol {
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 18
            color: Theme.onSurface
        }
        onClicked: searchDialog.show()
    }

    Rectangle {
        objectName: "redact-badge"
        visible: bar.marks >= 1
        radius: 10
        color: Qt.rgba(bar.red.r, bar.red.g, bar.red.b, 0.12)
        implicitWidth: badge.implicitWidth + 16
        implicitHeight: badge.implicitHeight + 6
        Label {
            id: badge
            anchors.centerIn: parent
            text: RedactTexts.badge(bar.marks)
            textFormat: Text.PlainText
            color: bar.red
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }

    Button {
        objectName: "redact-clear"
        visible: bar.marks >= 1
        flat: true
        text: "Alles wissen"
        onClicked: bar.session.clearRedactions()
    }

    Label {
        Layout.fillWidth: true
        text: RedactTexts.hint(bar.marks)
        textFormat: Text.PlainText
        color: Theme.surfaces.muted
        font.pointSize: 9.375  // 12.5 px
        elide: Text.ElideRight
    }

    RedactSearchDialog {
        id: searchDialog
        session: bar.session
        parent: Overlay.overlay
        onReveal: (page, area) => bar.reveal(page, area)
    }
}
