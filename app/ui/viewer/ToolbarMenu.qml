// The toolbar's drop-down menu: rounded corners, 6 of room above and below
// its entries, as wide as its widest entry needs. It opens below its anchor,
// and a press on the anchor while it is open closes it (the anchor calls
// toggle()). Taller than the room below the anchor, its entries scroll.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Menu {
    id: menu

    property Item anchor
    property real gap: 4
    property real shift: 0
    property real cornerRadius: 10

    function toggle() {
        if (menu.visible) {
            menu.close()
            return
        }
        menu.parent = menu.anchor
        menu.x = menu.shift
        menu.y = menu.anchor.height + menu.gap
        menu.open()
    }

    // A press on the anchor is not a press outside: the anchor's own click
    // closes the menu then.
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    topPadding: 6
    bottomPadding: 6
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.background: Theme.surfaces.panel
    Material.foreground: Theme.onSurface
    font.family: Theme.fontFamily

    // The widest entry listed (its text and its keys side by side); asked
    // before the menu shows, when no entry counts as visible yet.
    function widestEntry() {
        let widest = 0
        for (let i = 0; i < menu.count; ++i) {
            const entry = menu.itemAt(i)
            if (entry && entry.listed !== false)
                widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }
    onAboutToShow: menu.width = Math.max(260, widestEntry() + leftPadding + rightPadding)

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: contentHeight > height
        clip: true
        currentIndex: menu.currentIndex
        ScrollIndicator.vertical: ScrollIndicator {}
    }

    background: Rectangle {
        implicitWidth: 260
        radius: menu.cornerRadius
        color: Theme.surfaces.panel
        border.width: 1
        border.color: Theme.surfaces.border
    }
}
