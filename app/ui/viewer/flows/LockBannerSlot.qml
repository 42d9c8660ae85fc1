// The banner under the viewer's toolbar for a document closed to editing:
// signed (SignatureBanner), PDF/A opened read-only (PdfaBanner) or locked
// (LockBanner); for an editable document whose form was left out, a banner
// that says so (formBanner); else nothing. Texts narrow below a window
// width of 600.
import QtQuick
import Folvane

Loader {
    id: slot

    required property var flows  // a ViewerFlows
    readonly property bool narrow: (Window.window ? Window.window.width : width) < 600
    readonly property var info: flows ? (narrow ? flows.narrowBanner : flows.wideBanner) : ({})

    objectName: "lockBannerSlot"
    active: info.kind !== undefined && info.kind !== ""
    visible: active
    sourceComponent: info.kind === "signature" ? signatureBanner
                   : info.kind === "pdfa" ? pdfaBanner
                   : info.kind === "form" ? formBanner
                   : lockBanner

    Component {
        id: signatureBanner
        SignatureBanner {
            info: slot.info
            onUnlock: slot.flows.unlock(true)
            onRestore: slot.flows.restoreSigned()
        }
    }
    Component {
        id: pdfaBanner
        PdfaBanner {
            info: slot.info
            onEnable: slot.flows.enablePdfaEditing(false)
        }
    }
    Component {
        id: formBanner
        BannerBar {
            LockColors { id: colors }
            objectName: "formBanner"
            text: slot.info.text
            symbol: "info"
            tone: colors.infoColor
            tint: 0.10
        }
    }
    Component {
        id: lockBanner
        LockBanner {
            info: slot.info
        }
    }
}
