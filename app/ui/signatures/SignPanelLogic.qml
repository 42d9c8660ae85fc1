// The sign panel's model together with the pad it asks for: the pad opens
// over `padParent`'s window and goes when it closes.
import QtQuick
import Folvane

SignPanelModel {
    id: logic

    property Item padParent: null

    readonly property Component padComponent: Component {
        SignaturePad {
            onClosed: destroy()
        }
    }

    onPadRequested: pad => logic.padComponent.createObject(logic.padParent, { pad: pad }).open()
}
