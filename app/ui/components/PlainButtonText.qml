// The label of a button, menu item or chip whose text comes from a value:
// shown as the characters it holds (never read as markup), in the button's
// font and the Material style's colours for it. Used as the control's
// contentItem.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material

Label {
    readonly property var control: parent

    text: control ? control.text : ""
    textFormat: Text.PlainText
    font: control ? control.font : Qt.application.font
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    color: !control ? Material.foreground
         : !control.enabled ? control.Material.hintTextColor
         : control.flat && control.highlighted ? control.Material.accentColor
         : control.highlighted ? control.Material.primaryHighlightedTextColor
         : control.Material.foreground
}
