// The banner of a PDF/A file opened read-only, with the button that enables
// editing.
import QtQuick
import QtQuick.Controls
import Folvane

BannerBar {
    id: banner

    required property var info
    signal enable()

    LockColors { id: colors }

    objectName: "pdfaBanner"
    text: info.text
    symbol: "info"
    tone: colors.infoColor
    tint: 0.10

    Button {
        objectName: "enableButton"
        text: banner.info.enableLabel
        contentItem: PlainButtonText {}
        onClicked: banner.enable()
    }
}
