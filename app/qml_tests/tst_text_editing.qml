// The text style bar without a document: the hint, the style buttons'
// tooltips, and the size field that shows the size again after a refused
// entry; and a page's text layer before it has a session.
import QtQuick
import QtQuick.Controls
import QtTest
import Folvane

Item {
    id: window
    width: 900
    height: 200

    TextStyleBar {
        id: bar
        session: null
    }

    TextLayer {
        id: layer
        width: 300
        height: 400
        session: null
        page: 0
        pageWidthPt: 300
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "TextStyleBar"
        when: windowShown

        function test_hintAndTooltips() {
            verify(find(bar, "textStyleHint").visible)
            compare(find(bar, "textStyleHint").text, "Klik op de pagina om tekst te typen")
            compare(find(bar, "boldButton").tip, "Vet (Ctrl+B)")
            compare(find(bar, "italicButton").tip, "Cursief (Ctrl+I)")
            compare(find(bar, "underlineButton").tip, "Onderstrepen (Ctrl+U)")
        }

        function test_layerWithoutSessionOffersNothing() {
            compare(layer.objectName, "textLayer")
            verify(find(layer, "textHotspot") === null)
            verify(find(layer, "textInlineEditor") === null)
        }

        function test_refusedSizeShowsTheSizeAgain() {
            const field = find(bar, "sizeField")
            compare(field.text, "12")
            field.forceActiveFocus()
            field.text = "200"
            bar.forceActiveFocus()
            window.forceActiveFocus()
            field.focus = false
            tryCompare(field, "text", "12")
        }
    }
}
