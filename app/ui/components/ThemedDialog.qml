// A modal dialog in the application's theme: panel colour, corner radius 20,
// the theme's colours and font (popups do not take them from the screen).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

Dialog {
    anchors.centerIn: Overlay.overlay
    modal: true
    padding: 24

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.surfaces.panel
    Material.foreground: Theme.onSurface
    font.family: Theme.fontFamily
    font.capitalization: Font.MixedCase

    background: Rectangle {
        radius: 20
        color: Theme.surfaces.panel
    }
}
