// The banner of a digitally signed document: green while signed, orange once
// the signatures are removed for this session; unlock and restore buttons.
import QtQuick
import QtQuick.Controls
import Folvane

BannerBar {
    id: banner

    required property var info
    signal unlock()
    signal restore()

    LockColors { id: colors }

    objectName: "signatureBanner"
    text: info.text
    symbol: info.icon
    tone: colors.byRole(info.color)
    tint: 0.08

    Button {
        objectName: "unlockButton"
        visible: banner.info.unlockLabel !== ""
        text: banner.info.unlockLabel
        contentItem: PlainButtonText {}
        icon.source: ""
        flat: true
        onClicked: banner.unlock()
    }
    Button {
        objectName: "restoreButton"
        visible: banner.info.restoreLabel !== ""
        text: banner.info.restoreLabel
        contentItem: PlainButtonText {}
        flat: true
        onClicked: banner.restore()
    }
}
