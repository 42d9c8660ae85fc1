// "Tekst zoeken om zwart te maken": searches the whole document for a text
// and marks every place where it occurs.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    property EditSession session
    readonly property RedactSearchState state: searchState
    // The first marked place, after "Alle n markeren".
    signal reveal(int page, rect area)

    function show() {
        searchState.reset()
        field.text = ""
        open()
    }

    objectName: "redactSearchDialog"
    title: "Tekst zoeken om zwart te maken"
    width: Math.max(360, Math.min(440, (parent ? parent.width : 440) - 32))
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: field.forceActiveFocus()
    onClosed: searchState.closed()

    RedactSearchState {
        id: searchState
        session: dialog.session
        onCloseRequested: dialog.close()
        onRevealRequested: (page, area) => dialog.reveal(page, area)
    }

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: "Bijvoorbeeld een naam, BSN, IBAN of e-mailadres. Alle plekken in het document worden gemarkeerd; je kunt ze daarna nog bekijken en losse markeringen weghalen."
            wrapMode: Text.Wrap
            color: Theme.surfaces.muted
            font.pixelSize: 13
        }
        TextField {
            id: field
            objectName: "redact-query"
            Layout.fillWidth: true
            placeholderText: "Zoek naar"
            leftPadding: 36
            selectByMouse: true
            onTextEdited: searchState.query = text
            Keys.onReturnPressed: searchState.accept()
            Keys.onEnterPressed: searchState.accept()
            Symbol {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 18
                color: Theme.surfaces.muted
            }
        }
        CheckBox {
            objectName: "redact-whole"
            text: "Alleen hele woorden"
            checked: searchState.wholeWords
            onToggled: searchState.wholeWords = checked
        }
        Label {
            Layout.fillWidth: true
            visible: searchState.error !== ""
            text: searchState.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
            font.pixelSize: 13
        }
        Label {
            objectName: "redact-result"
            Layout.fillWidth: true
            visible: searchState.hasResults
            text: searchState.resultLine
            textFormat: Text.PlainText
            font.weight: Font.DemiBold
        }
    }

    footer: DialogButtonBox {
        Button {
            text: "Annuleren"
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "redact-main"
            highlighted: true
            enabled: !searchState.searching
            text: searchState.mainButton
            contentItem: Item {
                implicitWidth: Math.max(label.implicitWidth, 16)
                implicitHeight: label.implicitHeight
                Label {
                    id: label
                    anchors.centerIn: parent
                    visible: !searchState.searching
                    text: searchState.mainButton
                    textFormat: Text.PlainText
                    color: Theme.onPrimary
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    visible: searchState.searching
                    running: visible
                    width: 16
                    height: 16
                    padding: 0
                }
            }
            onClicked: searchState.accept()
        }
    }
}
