// An entry of a toolbar menu: an 18-pixel icon, its text and, at its right
// end, the key combination it is known by (shown only; the viewer's key
// table binds it). It runs the named command of `commands`: enabled while
// the command is offered; a command still standing in for a later part of
// the program is shown disabled; an absent one is disabled, or left out
// when `onlyWhenPresent`.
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

    readonly property bool standin: !!entry.commands && entry.commands[entry.command + "Standin"] === true
    readonly property bool present: !!entry.commands && !entry.standin
                                    && entry.commands[entry.command + "Offered"] === true

    objectName: "menu-" + command
    visible: present || standin || !onlyWhenPresent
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
