// The banner under the viewer's toolbar for a document closed to editing:
// signed (SignatureBanner), PDF/A opened read-only (PdfaBanner) or locked
// (LockBanner); nothing for an editable document. Texts narrow below a
// window width of 600.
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
    sourceComponent: info.kind === "signature" ? signatureBanner : info.kind === "pdfa" ? pdfaBanner : lockBanner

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
        id: lockBanner
        LockBanner {
            info: slot.info
        }
    }
}
