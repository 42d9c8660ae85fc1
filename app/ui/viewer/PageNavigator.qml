// The page control of the toolbar: previous page, the current page number
// (typed over to jump), "van" with the page count, next page. The number
// follows scrolling except while the user types in it.
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

RowLayout {
    id: navigator

    required property int currentPage
    required property int pageCount
    signal goToPage(int page)

    spacing: 2

    PageNavigatorModel {
        id: model
        currentPage: navigator.currentPage
        pageCount: navigator.pageCount
        editing: field.activeFocus
        field: field
        onGoToPageRequested: page => navigator.goToPage(page)
        onFocusReleaseRequested: field.focus = false
    }

    BarButton {
        objectName: "previousPage"
        symbol: "arrow_up"
        tip: "Vorige pagina"
        enabled: model.canGoBack
        onClicked: model.goBack()
    }

    TextField {
        id: field
        objectName: "pageField"
        Layout.preferredWidth: 42
        Layout.preferredHeight: 30
        padding: 0
        topPadding: 0
        bottomPadding: 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pointSize: 13.5 * 72 / 96  // 13.5 logical pixels
        inputMethodHints: Qt.ImhDigitsOnly
        selectByMouse: true
        text: model.text
        onTextEdited: {
            const digits = model.digitsOnly(text)
            model.setTyped(digits)
            if (digits === text)
                return
            // Drop the other characters by showing the model's text again; an
            // assignment would cut the field loose from the current page.
            const cursor = model.digitsOnly(text.slice(0, cursorPosition)).length
            text = Qt.binding(() => model.text)
            cursorPosition = cursor
        }
        onAccepted: model.submit(text)
        onActiveFocusChanged: if (activeFocus) selectAll()
        background: Rectangle {
            radius: 6
            color: Theme.surfaces.panel
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? Theme.deepAccent : Theme.surfaces.border
        }
    }

    Label {
        objectName: "pageCountLabel"
        leftPadding: 6
        rightPadding: 4
        text: "van " + navigator.pageCount
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.surfaces.muted
    }

    BarButton {
        objectName: "nextPage"
        symbol: "arrow_down"
        tip: "Volgende pagina"
        enabled: model.canGoForward
        onClicked: model.goForward()
    }
}
