// The menu of the text selection, opened at the right click: copy it, or
// search the document for it. The viewer carries out the choice.
import QtQuick
import QtQuick.Controls
import Folvane

ToolbarMenu {
    id: menu

    required property ViewerState viewer

    objectName: "selectionMenu"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Opens at a point of the window.
    function openAt(position) {
        menu.parent = Overlay.overlay
        menu.x = position.x
        menu.y = position.y
        menu.open()
    }

    QtObject {
        id: choices
        readonly property bool copyOffered: true
        readonly property bool findOffered: true
        function copy() { menu.viewer.selectionMenuChosen("copy") }
        function find() { menu.viewer.selectionMenuChosen("find") }
    }

    ToolbarMenuItem { commands: choices; command: "copy"; symbol: "copy"; text: "Kopiëren"; keys: "Ctrl+C"; height: 48 }
    ToolbarMenuItem { commands: choices; command: "find"; symbol: "search"; text: "Zoeken in document"; keys: "Ctrl+F"; height: 48 }
}
