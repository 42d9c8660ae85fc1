// The inline editor over one text block: its text field lies exactly over
// the block's text, in the block's font, its first baseline on the line's
// own, its lines as far apart and as wide as an edit writes them; below it
// the font chip. Its face is drawn as wide as the block's font writes,
// and its lines break as an edit breaks them. Esc
// cancels, Ctrl+Enter or a tap outside finishes, Ctrl+B/I/U restyle (AltGr,
// Ctrl+Alt with a character, types it). Taps on the text style bar or its menus are not outside.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: editor

    required property TextLayerModel layerModel
    readonly property var info: layerModel.editor
    readonly property bool busy: info.busy === true
    // Qt draws fonts at whole pixel sizes: the text is laid out at the
    // nearest one and scaled to the block's size, so it is as wide as the
    // line the page draws.
    readonly property int layoutPixels: Math.max(1, Math.round(info.pixelSize))
    readonly property real textScale: info.pixelSize / layoutPixels
    // Where the edit writes the lines, once the core said (else the block's box).
    readonly property bool placed: info.baseline !== undefined
    // The face drawn as wide as the block's own font sets the lines.
    readonly property real stretch: placed && info.stretch !== undefined ? info.stretch : 1
    readonly property real widthScale: textScale * stretch

    objectName: "textInlineEditor"
    x: (placed ? info.lineLeft : info.x) - 4
    y: placed ? info.baseline - lines.firstBaseline * textScale - 3 : info.y - 3
    width: box.width
    height: box.height + 6 + chip.height

    function finishWithText() {
        editor.layerModel.finish(field.text)
    }

    Rectangle {
        id: box
        width: Math.max(editor.info.width + 32, field.width * editor.widthScale + 8)
        height: Math.max(editor.info.height + 6, field.height * editor.textScale + 6)
        color: "white"
        radius: 3
        border.color: Theme.primary
        border.width: 1

        TextEdit {
            id: field
            objectName: "inlineTextField"
            x: 4
            y: 3
            scale: editor.textScale
            transformOrigin: Item.TopLeft
            transform: Scale { xScale: editor.stretch }
            width: !editor.info.multiLine ? Math.max(implicitWidth, 1)
                 : editor.placed ? editor.info.wrapWidth / editor.widthScale
                 : (editor.info.width + 2) / editor.widthScale
            // Lines a line distance apart stand as high as they are, from
            // the first line's top.
            height: lines.linesHeight > 0 ? lines.linesHeight : implicitHeight
            textFormat: TextEdit.PlainText
            // Lines break between words only, as an edit writes them; a
            // word wider than its line stands alone. Once placed, the
            // lines are set by EditorLines, each at its own left end.
            wrapMode: editor.info.multiLine ? TextEdit.WordWrap : TextEdit.NoWrap
            enabled: !editor.busy
            selectByMouse: true
            persistentSelection: true
            color: editor.info.color
            font.family: editor.info.family
            font.pixelSize: editor.layoutPixels
            font.weight: editor.info.weight
            font.italic: editor.info.italic
            cursorDelegate: Rectangle {
                width: 1.5
                height: editor.layoutPixels
                color: editor.info.color
            }

            // The block's text is set once: the editor's details are sent
            // again whenever the session changes, and a binding would undo
            // what was typed.
            Component.onCompleted: {
                text = editor.info.text
                selectAll()
                editor.layerModel.reportTyping(text, selectionStart, selectionEnd)
                Qt.callLater(() => { if (!field.activeFocus) field.forceActiveFocus() })
            }
            onTextChanged: editor.layerModel.reportTyping(text, selectionStart, selectionEnd)
            onSelectionStartChanged: editor.layerModel.reportTyping(text, selectionStart, selectionEnd)
            onSelectionEndChanged: editor.layerModel.reportTyping(text, selectionStart, selectionEnd)
            // Taken before the window's shortcuts (Ctrl+B is also the
            // thumbnail key).
            Keys.onShortcutOverride: event => {
                const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
                const alt = (event.modifiers & Qt.AltModifier) !== 0
                if (event.key === Qt.Key_Escape
                        || (ctrl && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
                        || (ctrl && !alt && (event.key === Qt.Key_B || event.key === Qt.Key_I || event.key === Qt.Key_U))
                        || ShortcutGuard.typesText(event.modifiers, event.text))
                    event.accepted = true
            }
            Keys.onPressed: event => {
                if (ShortcutGuard.typesText(event.modifiers, event.text)) {
                    // AltGr: the field itself drops keys with Control.
                    event.accepted = true
                    field.remove(field.selectionStart, field.selectionEnd)
                    field.insert(field.cursorPosition, event.text)
                    return
                }
                if (event.isAutoRepeat)
                    return
                const ctrl = (event.modifiers & Qt.ControlModifier) !== 0
                const alt = (event.modifiers & Qt.AltModifier) !== 0
                if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    editor.layerModel.finish(null)
                } else if (ctrl && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
                    event.accepted = true
                    editor.finishWithText()
                } else if (ctrl && !alt && event.key === Qt.Key_B) {
                    event.accepted = true
                    editor.layerModel.toggleStyle("bold")
                } else if (ctrl && !alt && event.key === Qt.Key_I) {
                    event.accepted = true
                    editor.layerModel.toggleStyle("italic")
                } else if (ctrl && !alt && event.key === Qt.Key_U) {
                    event.accepted = true
                    editor.layerModel.toggleStyle("underline")
                }
            }
        }
    }

    EditorLines {
        id: lines
        document: field.textDocument
        lineSpacing: editor.placed ? editor.info.lineSpacing / editor.textScale : 0
        firstIndent: editor.placed ? editor.info.firstIndent / editor.widthScale : 0
        lineLefts: editor.placed && editor.info.multiLine && editor.info.lineLefts !== undefined
                   ? editor.info.lineLefts.map(left => left / editor.widthScale) : []
        rightEnd: editor.placed ? editor.info.wrapWidth / editor.widthScale : 0
        lineWords: editor.info.lineWords !== undefined ? editor.info.lineWords : []
    }

    // A press anywhere else in the window, while the field has the focus,
    // ends the editor with the field's text.
    OutsidePressWatcher {
        item: field
        enabled: field.activeFocus && !editor.busy
        onPressedOutside: editor.finishWithText()
    }

    Rectangle {
        id: chip
        objectName: "fontChip"
        y: box.height + 6
        radius: 6
        color: "#E6202124"
        width: chipRow.implicitWidth + 16
        height: chipRow.implicitHeight + 8
        RowLayout {
            id: chipRow
            x: 8
            y: 4
            spacing: 6
            BusyIndicator {
                visible: editor.busy
                running: visible
                implicitWidth: 14
                implicitHeight: 14
            }
            Label {
                visible: !editor.busy
                text: "T"
                color: "white"
                font.bold: true
                font.pixelSize: 12
            }
            Label {
                objectName: "fontChipText"
                text: editor.info.chip + " · "
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 12
            }
            Label {
                objectName: "fontChipStatus"
                text: editor.info.status
                textFormat: Text.PlainText
                color: editor.info.warning ? "#FFB74D" : "white"
                font.bold: editor.info.warning === true
                font.pixelSize: 12
            }
            Label {
                text: "· " + editor.info.hint
                textFormat: Text.PlainText
                color: "#B0FFFFFF"
                font.pixelSize: 12
            }
        }
    }
}
