// A tooltip whose text is shown as written: texts from a file (a title, a
// file name) never go through rich-text detection.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

ToolTip {
    id: tip

    delay: 450
    contentItem: Label {
        objectName: "plainToolTipText"
        text: tip.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: tip.Material.toolTextColor
    }
}
