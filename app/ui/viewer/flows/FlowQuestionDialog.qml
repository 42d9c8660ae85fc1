// The frame of the viewer's flow questions: a symbol in a colour, a title,
// an optional list above the text, the text (at most 440 wide, scrolling
// when long) and up to three buttons. `answered(value)` is emitted once; a
// dialog closed any other way answers undefined.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    property string symbol
    property color tone: Theme.onSurface
    property string message
    // [{ text, value, highlighted }] from left to right.
    property var choices: []
    default property alias extra: extraColumn.data
    signal answered(var value)

    property bool _done: false
    function answer(value) {
        if (_done)
            return
        _done = true
        close()
        answered(value)
    }

    width: Math.min(440 + 48, (Overlay.overlay ? Overlay.overlay.width : 488) - 32)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Made for one question: it goes once closed.
    onClosed: {
        answer(undefined)
        Qt.callLater(dialog.destroy)
    }

    header: RowLayout {
        spacing: 12
        LockSymbol {
            Layout.leftMargin: 24
            Layout.topMargin: 24
            name: dialog.symbol
            size: 24
            color: dialog.tone
        }
        Label {
            objectName: "dialogTitle"
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            text: dialog.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 20
        }
    }

    contentItem: Flickable {
        implicitHeight: Math.min(body.implicitHeight, (Overlay.overlay ? Overlay.overlay.height : 600) * 0.6)
        contentHeight: body.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 12
            ColumnLayout {
                id: extraColumn
                Layout.fillWidth: true
                spacing: 8
            }
            Label {
                objectName: "dialogText"
                Layout.fillWidth: true
                Layout.maximumWidth: 440
                text: dialog.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
    }

    footer: DialogButtonBox {
        Repeater {
            model: dialog.choices
            delegate: Button {
                required property var modelData
                objectName: "choice:" + modelData.text
                text: modelData.text
                contentItem: PlainButtonText {}
                flat: !modelData.highlighted
                highlighted: modelData.highlighted === true
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: dialog.answer(modelData.value)
            }
        }
    }
}
