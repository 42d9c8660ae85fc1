// An entry of a toolbar menu: an 18-pixel icon, its text and, at its right
// end, the key combination it is known by (shown only; the viewer's key
// table binds it). It runs the named command of `commands`: enabled while
// the command is offered; an absent one is disabled, or left out when
// `onlyWhenPresent`.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

MenuItem {
    id: entry

    property QtObject commands
    property string command
    property string symbol
    property string keys
    property bool onlyWhenPresent: false
    // Entries without an icon (the zoom presets) still line up with the others.
    property bool iconRoom: true

    readonly property bool present: !!entry.commands && entry.commands[entry.command + "Offered"] === true

    // Whether the menu lists this entry at all.
    readonly property bool listed: present || !onlyWhenPresent

    objectName: "menu-" + command
    visible: listed
    height: visible ? implicitHeight : 0
    enabled: present
    onTriggered: if (entry.present) entry.commands[entry.command]()

    contentItem: RowLayout {
        spacing: 12
        Item {
            visible: entry.iconRoom
            implicitWidth: 18
            implicitHeight: 18
            Symbol {
                anchors.fill: parent
                name: entry.symbol
                size: 18
                color: entry.enabled ? Theme.onSurface : Theme.surfaces.muted
            }
        }
        Label {
            Layout.fillWidth: true
            text: entry.text
            textFormat: Text.PlainText
            color: entry.enabled ? Theme.onSurface : Theme.surfaces.muted
        }
        Label {
            visible: entry.keys !== ""
            text: entry.keys
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.surfaces.muted
        }
    }
}
