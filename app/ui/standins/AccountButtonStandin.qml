// Stands in for the account button until signing in is part of the program:
// the sign-in button, not yet active.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Item {
    id: account

    property bool compact: false

    implicitWidth: compact ? icon.implicitWidth : full.implicitWidth
    implicitHeight: 44

    ToolButton {
        id: icon
        visible: account.compact
        anchors.verticalCenter: parent.verticalCenter
        enabled: false
        contentItem: Symbol {
            name: "person"
            size: 20
            color: Theme.surfaces.muted
        }
    }

    Button {
        id: full
        visible: !account.compact
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        enabled: false
        text: "Inloggen"
        font.capitalization: Font.MixedCase
    }
}
