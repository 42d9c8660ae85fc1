// The signature chip of the toolbar's document row: a pill in the state
// colour with a label (only the symbol when compact); a tap shows the
// signature dialog. Nothing for a document without signatures.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

AbstractButton {
    id: chip

    required property var flows  // a ViewerFlows
    property bool compact: false
    readonly property var info: flows ? flows.chip : ({ shown: false })
    readonly property color tone: colors.byRole(info.color)

    LockColors { id: colors }

    objectName: "signatureLockChip"
    visible: info.shown === true
    implicitHeight: 32
    implicitWidth: content.implicitWidth + 20
    hoverEnabled: true
    onClicked: flows.unlock(false)

    // The signer's name comes from the file: shown as plain text.
    ToolTip {
        id: chipTip
        objectName: "signatureChipToolTip"
        visible: chip.hovered && chip.info.shown === true
        delay: 500
        text: chip.info.tooltip || ""
        contentItem: Label {
            text: chipTip.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(chip.tone.r, chip.tone.g, chip.tone.b, 0.12)
        border.width: 1
        border.color: Qt.rgba(chip.tone.r, chip.tone.g, chip.tone.b, 0.45)
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        RowLayout {
            id: content
            anchors.centerIn: parent
            spacing: 6
            LockSymbol {
                name: chip.info.icon || ""
                size: 18
                color: chip.tone
            }
            Label {
                objectName: "chipLabel"
                visible: !chip.compact
                text: chip.info.label || ""
                textFormat: Text.PlainText
                color: chip.tone
                font.pixelSize: 13
            }
        }
    }
}
