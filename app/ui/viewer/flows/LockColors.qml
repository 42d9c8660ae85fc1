// The state colours of locked and signed documents, by the theme's brightness:
// signed (green), a signature that does not verify (red), removed (orange)
// and the PDF/A information blue.
import QtQuick
import Folvane

QtObject {
    readonly property color signedColor: Theme.dark ? "#6BE4BF" : "#1F9E7A"
    readonly property color invalidColor: Theme.dark ? "#F28B82" : "#D93025"
    readonly property color removedColor: Theme.dark ? "#FFB74D" : "#B25E00"
    readonly property color infoColor: Theme.dark ? "#8AB4F8" : "#1A5FB4"

    // A colour named by role: "signed", "invalid", "removed", "info" or "muted".
    function byRole(role) {
        if (role === "signed")
            return signedColor
        if (role === "invalid")
            return invalidColor
        if (role === "removed")
            return removedColor
        if (role === "info")
            return infoColor
        return Theme.surfaces.muted
    }
}
