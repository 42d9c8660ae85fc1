// A one-line text field with its label above and its error text below, for
// the send-for-signing dialog. `edited(value)` reports typing.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

ColumnLayout {
    id: field

    property string label
    property string text
    property string error
    property string hint
    property int inputHints: Qt.ImhNone
    property alias input: input
    signal edited(string value)
    signal next()

    spacing: 2

    Label {
        text: field.label
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: field.error !== "" ? Theme.error : Theme.surfaces.muted
    }
    TextField {
        id: input
        objectName: field.objectName + "-input"
        Layout.fillWidth: true
        text: field.text
        placeholderText: field.hint
        inputMethodHints: field.inputHints
        selectByMouse: true
        onTextEdited: field.edited(text)
        onAccepted: field.next()
    }
    Label {
        objectName: field.objectName + "-error"
        visible: field.error !== ""
        text: field.error
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: Theme.error
    }
}
