// Wraps a screen with keyboard shortcuts that leave keys to text fields (see
// GuardedShortcut) and keeps the keyboard focus inside the screen, so that
// the shortcuts keep working after a dialog or a text field gave it up.
// `active` is false while another screen or a dialog lies on top.
import QtQuick
import Folvane

FocusScope {
    id: wrapper

    property bool active: true

    focus: true
    Component.onCompleted: forceActiveFocus()

    Connections {
        target: wrapper.Window.window
        function onActiveFocusItemChanged() {
            if (wrapper.active)
                ShortcutGuard.reclaimLater(wrapper)
        }
    }
}
