// Builds the object of `source` (a file of this module, given resolved:
// Qt.resolvedUrl in the file that names it) the first time it is wanted, as a
// child of this item: its types load and its items are made then, not while
// the first screen is built.
import QtQuick

Item {
    id: holder

    property url source
    // Builds the object when it turns true; `make()` builds it at once.
    property bool wanted: false
    // The built object; null until then.
    property QtObject object: null

    function make() {
        if (!holder.object) {
            const component = Qt.createComponent(holder.source)
            holder.object = component.createObject(holder)
            if (!holder.object)
                console.warn(component.errorString())
        }
        return holder.object
    }

    onWantedChanged: if (wanted) make()
    Component.onCompleted: if (wanted) make()
}
