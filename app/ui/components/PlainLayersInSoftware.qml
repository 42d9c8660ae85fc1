// Qt Quick's software renderer (the program draws with it where OpenGL runs
// on the processor) draws nothing of an item whose layer has an effect, and
// the style's shadows are such effects: a filled button lost its face,
// leaving its white text on the popup. apply() takes the effects off the
// layers of `target` and every item in it when the window draws in
// software, so that they are drawn plainly; elsewhere it changes nothing.
// It applies itself once made and once the target is in a window whose
// renderer is known (an item made in a list of the window, say); a popup
// also calls it as it is about to show, for the items made since.
import QtQuick

QtObject {
    property Item target

    readonly property int api: target ? target.GraphicsInfo.api : GraphicsInfo.Unknown
    onApiChanged: apply()
    Component.onCompleted: apply()

    function plain(item) {
        if (item.layer && item.layer.effect)
            item.layer.effect = null
        for (let i = 0; i < item.children.length; ++i)
            plain(item.children[i])
    }

    function apply() {
        if (target && target.GraphicsInfo.api === GraphicsInfo.Software)
            plain(target)
    }
}
