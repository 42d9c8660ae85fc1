// The check tool's mark kinds as four toggles: the one of the session's
// current kind is on; a tap makes its kind current (an armed mark follows).
// The regular form sits in the toolbar; the dark form in the status pill.
import QtQuick
import QtQuick.Controls
import Folvane

Row {
    id: picker

    required property EditSession session
    property bool dark: false

    // The kinds in the session's order.
    readonly property var kinds: [
        { symbol: "check", label: "Vinkje" },
        { symbol: "cross", label: "Kruis" },
        { symbol: "box", label: "Selectievakje" },
        { symbol: "field", label: "Invoerveld" }
    ]

    spacing: picker.dark ? 2 : 0

    // A toggle of the dark form: filled with the accent when on.
    component DarkToggle: Item {
        id: toggle
        property string tooltip
        property string symbol
        property bool on: false
        signal activated()

        width: 36
        height: 30
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: toggle.on ? Theme.accent : "transparent"
            Behavior on color { ColorAnimation { duration: 160 } }
        }
        Symbol {
            anchors.centerIn: parent
            name: toggle.symbol
            size: 18
            color: toggle.on ? Theme.nearBlack : "white"
            Behavior on color { ColorAnimation { duration: 160 } }
        }
        HoverHandler { id: hover }
        TapHandler { onTapped: toggle.activated() }
        PlainToolTip {
            visible: hover.hovered
            text: toggle.tooltip
        }
    }

    Repeater {
        model: picker.kinds
        Loader {
            required property var modelData
            required property int index
            sourceComponent: picker.dark ? darkToggle : barToggle
            Component {
                id: darkToggle
                DarkToggle {
                    objectName: "markKind-" + modelData.symbol
                    tooltip: modelData.label
                    symbol: modelData.symbol
                    on: picker.session.markKind === index
                    onActivated: picker.session.markKind = index
                }
            }
            Component {
                id: barToggle
                BarButton {
                    objectName: "markKind-" + modelData.symbol
                    tip: modelData.label
                    symbol: modelData.symbol
                    active: picker.session.markKind === index
                    onClicked: picker.session.markKind = index
                }
            }
        }
    }
}
