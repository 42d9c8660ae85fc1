// Typing in a pending text box: a plain-text field over the box whose runs
// are drawn from the session; Ctrl+B, I and U style the selected characters,
// Ctrl+Enter or a click elsewhere ends typing, Escape cancels (or keeps what
// was typed into a new box).
import QtQuick
import Folvane

Item {
    id: editor

    required property EditSession session
    required property string placementId
    required property rect box
    // Logical pixels per point of the page.
    required property real pointScale
    // The text is laid out at a whole pixel size and scaled to the box's
    // size, as wide as the box the page draws and the line the file gets.
    readonly property real textScale: model.fontPixels / model.layoutPixels

    objectName: "edit_" + placementId
    x: box.x - 2
    y: box.y - 2
    width: frame.width
    height: frame.height + 6 + strip.height

    TextPlacementEditorModel {
        id: model
        session: editor.session
        placementId: editor.placementId
        scale: editor.pointScale
    }

    // A press elsewhere ends typing even where nothing takes the focus (the
    // page itself); presses on the text style bar and its menus do not.
    OutsidePressWatcher {
        item: editor
        enabled: field.activeFocus
        onPressedOutside: model.done()
    }

    Rectangle {
        id: frame
        width: Math.max(field.width * editor.textScale + 4, editor.box.width + 4 + 8)
        height: Math.max(field.height * editor.textScale + 4, editor.box.height + 4)
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.6)
        border.width: 1.4
        border.color: Theme.accent

        TextEdit {
            id: field
            objectName: "placementTextField"
            x: 2
            y: 2
            textFormat: TextEdit.PlainText
            wrapMode: model.wrapPixels > 0 ? TextEdit.Wrap : TextEdit.NoWrap
            scale: editor.textScale
            transformOrigin: Item.TopLeft
            width: model.wrapPixels > 0 ? model.wrapPixels / editor.textScale : Math.max(implicitWidth, 4)
            font.pixelSize: model.layoutPixels
            cursorDelegate: Rectangle { width: 1.5; color: Theme.deepAccent }
            selectByMouse: true
            persistentSelection: true
            property bool ready: false

            Component.onCompleted: {
                model.attach(field.textDocument)
                text = editor.session ? model.original : ""
                const sel = model.openingSelection()
                select(sel.x, sel.y)
                ready = true
                model.reportEdits()
                Qt.callLater(() => { if (!field.activeFocus) field.forceActiveFocus() })
            }
            onTextChanged: if (ready) model.typed(text, selectionStart, selectionEnd)
            onSelectionStartChanged: if (ready) model.typed(text, selectionStart, selectionEnd)
            onSelectionEndChanged: if (ready) model.typed(text, selectionStart, selectionEnd)
            // The focus gone elsewhere in the window ends typing; the window
            // losing the keyboard (another program taken up) does not: the
            // caret comes back with it.
            onActiveFocusChanged: {
                if (ready && !activeFocus && field.Window.window && field.Window.window.active)
                    model.done()
            }

            // The editor's own keys win over the viewer's shortcuts (Ctrl+B
            // is also the thumbnail key).
            Keys.onShortcutOverride: event => {
                const ctrl = (event.modifiers & Qt.ControlModifier) && !(event.modifiers & Qt.AltModifier)
                if (event.key === Qt.Key_Escape
                        || (ctrl && (event.key === Qt.Key_B || event.key === Qt.Key_I || event.key === Qt.Key_U
                                     || event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
                        || ShortcutGuard.typesText(event.modifiers, event.text))
                    event.accepted = true
            }
            Keys.onPressed: event => {
                const ctrl = (event.modifiers & Qt.ControlModifier) && !(event.modifiers & Qt.AltModifier)
                if (ShortcutGuard.typesText(event.modifiers, event.text)) {
                    // AltGr: the field itself drops keys with Control.
                    event.accepted = true
                    field.remove(field.selectionStart, field.selectionEnd)
                    field.insert(field.cursorPosition, event.text)
                } else if (event.key === Qt.Key_Escape) {
                    event.accepted = true
                    model.escape()
                } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                           && (event.modifiers & Qt.ControlModifier)) {
                    event.accepted = true
                    model.done()
                } else if (ctrl && model.styleKey(event.key)) {
                    event.accepted = true
                }
            }
        }
    }

    Rectangle {
        id: strip
        y: frame.height + 6
        width: hint.implicitWidth + 16
        height: hint.implicitHeight + 8
        radius: 8
        color: Theme.nearBlack
        Text {
            id: hint
            anchors.centerIn: parent
            text: "Enter = nieuwe regel · Ctrl+Enter of wegklikken = klaar · Esc = annuleren"
            color: Qt.rgba(1, 1, 1, 0.7)
            font.pointSize: 11
        }
    }
}
