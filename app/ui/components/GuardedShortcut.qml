// One shortcut of GuardedShortcuts: while a text field has the focus it fires
// only for combinations with Control, Alt or Meta that do not edit text.
import QtQuick
import Folvane

Shortcut {
    property bool active: true

    context: Qt.WindowShortcut
    enabled: active && (!ShortcutGuard.textFocused || ShortcutGuard.allowedInText(sequence))
}
