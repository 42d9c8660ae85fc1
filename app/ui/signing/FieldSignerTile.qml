// One signer in the field editor's side panel: their colour, name, what they
// have been given so far and whether it includes a signature field.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

Rectangle {
    id: tile

    required property QtObject editor
    required property int signer
    readonly property int revision: editor.revision
    readonly property color signerColor: editor.signerColor(signer)
    readonly property bool current: editor.currentSigner === signer
    readonly property int mark: revision >= 0 ? editor.tileMark(signer) : 0

    objectName: "signer-tile-" + signer
    implicitHeight: line.implicitHeight + 20
    radius: 8
    color: current ? Qt.rgba(signerColor.r, signerColor.g, signerColor.b, 0.12) : "transparent"
    border.width: current ? 1.5 : 1
    border.color: current ? signerColor : Theme.surfaces.border

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10
        Rectangle {
            width: 12
            height: 12
            radius: 6
            color: tile.signerColor
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: tile.editor.signerName(tile.signer)
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                objectName: "signer-summary-" + tile.signer
                Layout.fillWidth: true
                text: tile.revision >= 0 ? tile.editor.tileSummary(tile.signer) : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.surfaces.muted
                elide: Text.ElideRight
            }
        }
        Symbol {
            visible: tile.mark !== 0
            name: tile.mark === 1 ? "check" : "warning"
            size: 18
            color: tile.mark === 1 ? "#1F9E7A" : Theme.error
            HoverHandler { id: markHover }
            ToolTip.visible: markHover.hovered
            ToolTip.text: tile.mark === 1 ? "Heeft een handtekeningveld" : "Nog geen handtekeningveld"
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: tile.editor.currentSigner = tile.signer
    }
}
