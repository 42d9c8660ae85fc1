// Stand-in for the document search panel until the search part exists: one
// field whose text runs the viewer's search; Escape in it closes the panel.
import QtQuick
import QtQuick.Controls
import Folvane

Rectangle {
    id: panel

    required property var search
    property bool compact: false
    signal close()

    objectName: "searchPanel"
    width: 320
    height: 48
    radius: 10
    color: Theme.surfaces.panel
    border.color: Theme.surfaces.border

    // Puts the text in the field, all of it selected, and searches at once.
    function setQuery(text) {
        field.text = text
        field.selectAll()
        if (panel.search)
            panel.search.search(text)
    }
    // Focuses the field with its whole text selected.
    function focusField() {
        field.forceActiveFocus()
        field.selectAll()
    }

    TextField {
        id: field
        objectName: "searchField"
        anchors.fill: parent
        anchors.margins: 4
        placeholderText: "Zoeken in document"
        onTextEdited: if (panel.search) panel.search.search(text)
        onAccepted: if (panel.search) panel.search.next()
        Keys.onEscapePressed: event => {
            event.accepted = true
            panel.close()
        }
    }
}
