// The signature library as a bottom sheet in a narrow window. The panel is
// made when the sheet opens (it asks for the fingerprint at once) and closes
// the sheet once a signature is armed. A plain popup, not a drawer: nothing
// is dragged in from the window's edge.
import QtQuick
import QtQuick.Controls
import Folvane

Popup {
    id: sheet

    property var session: null
    property var notices: null
    signal sheetClosed()

    objectName: "signSheet"
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    width: parent ? parent.width : 0
    height: Math.min(content.item ? content.item.implicitHeight : 240, (parent ? parent.height : 0) * 0.85)
    x: 0
    y: parent ? parent.height - height : 0
    onClosed: sheet.sheetClosed()

    background: Rectangle {
        color: Theme.surfaces.panel
        radius: 16
    }

    Loader {
        id: content
        anchors.fill: parent
        active: sheet.visible
        sourceComponent: SignPanel {
            compact: true
            session: sheet.session
            notices: sheet.notices
            onSheetCloseRequested: sheet.close()
        }
    }
}
