// A choice of the send-for-signing dialog: a muted label and a drop-down of
// {text, value} options; `chosen(value)` reports a pick.
import QtQuick
import QtQuick.Controls
import Folvane

Row {
    id: choice

    property string label
    property var options: []
    property int value
    signal chosen(int value)

    spacing: 8

    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: choice.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.surfaces.muted
    }
    ComboBox {
        objectName: choice.objectName + "-box"
        model: choice.options
        textRole: "text"
        valueRole: "value"
        enabled: choice.enabled
        currentIndex: choice.options.findIndex(o => o.value === choice.value)
        onActivated: choice.chosen(currentValue)
    }
}
