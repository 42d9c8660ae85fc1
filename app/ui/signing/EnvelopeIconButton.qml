// A small round icon button of the envelopes dialog with a tooltip.
import QtQuick
import QtQuick.Controls.Material
import Folvane

ToolButton {
    id: button

    property string symbol
    property string tip
    property color iconColor: Theme.onSurface

    implicitWidth: 36
    implicitHeight: 36
    padding: 6
    PlainToolTip {
        visible: button.hovered && button.tip !== ""
        text: button.tip
    }
    contentItem: EnvelopeIcon {
        name: button.symbol
        size: 20
        color: button.iconColor
        opacity: button.enabled ? 1 : 0.35
    }
}
