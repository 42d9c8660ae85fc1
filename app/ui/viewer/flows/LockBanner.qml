// The banner of a locked document without removable signatures: a pen for
// "alleen tekenen", a lock for sealed documents. No buttons.
import QtQuick
import Folvane

BannerBar {
    required property var info

    objectName: "lockBanner"
    text: info.text
    symbol: info.icon
    tone: Theme.surfaces.muted
    textColor: Theme.surfaces.muted
    tint: 0
}
