// Offers a font that can show the new text of an in-place edit: the same
// family or a look-alike from the web font service, a face of this computer
// that has every character, or a standard face. Esc
// or a click beside it closes it with nothing. Its state decides everything.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    required property MissingFontDialogState fontState

    objectName: "missingFontDialog"
    width: Math.min(460, parent ? parent.width - 32 : 460)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true
    title: fontState.title
    onClosed: fontState.cancel()
    // The choice that looks chosen is the one Enter and Space take: the
    // recommended one, else the first that can be taken. Choices that come
    // in after the dialog opened get the focus until one has had it.
    property bool choiceFocused: false
    onAboutToShow: choiceFocused = false
    onOpened: focusChoice()

    function focusChoice() {
        if (!opened || choiceFocused) return
        let pick = null
        for (let i = 0; i < choiceCards.count; ++i) {
            const card = choiceCards.itemAt(i)
            if (!card || !card.enabled) continue
            if (card.modelData.recommended) {
                pick = card
                break
            }
            if (!pick) pick = card
        }
        if (!pick) return
        pick.forceActiveFocus(Qt.TabFocusReason)
        choiceFocused = true
    }

    ColumnLayout {
        width: parent.width
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: dialog.fontState.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        BusyIndicator {
            objectName: "missingFontChecking"
            visible: dialog.fontState.checking
            running: visible
            Layout.alignment: Qt.AlignHCenter
        }
        Repeater {
            id: choiceCards
            model: dialog.fontState.choices
            onItemAdded: Qt.callLater(dialog.focusChoice)
            // Each choice is a button: Tab reaches it, Space and Enter take it.
            delegate: AbstractButton {
                id: card
                required property var modelData
                objectName: "choice-" + modelData.kind
                Layout.fillWidth: true
                padding: 10
                focusPolicy: Qt.StrongFocus
                activeFocusOnTab: true
                enabled: modelData.enabled
                hoverEnabled: true
                opacity: modelData.enabled || modelData.busy ? 1 : 0.5
                onClicked: dialog.fontState.choose(card.modelData.kind)

                background: Rectangle {
                    radius: 10
                    color: card.modelData.recommended ? Theme.withAlpha(Theme.primary, 0.08)
                         : card.hovered ? Theme.withAlpha(Theme.primary, 0.04) : "transparent"
                    border.color: card.modelData.recommended || card.activeFocus ? Theme.primary : Theme.surfaces.border
                    border.width: card.activeFocus ? 3 : card.modelData.recommended ? 2 : 1
                }

                contentItem: RowLayout {
                    spacing: 12
                    Symbol {
                        // A download, or a face this computer has
                        name: card.modelData.kind === "same" || card.modelData.kind === "substitute"
                              ? "arrow_down" : "document"
                        color: Theme.surfaces.muted
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        RowLayout {
                            Label {
                                Layout.fillWidth: true
                                text: card.modelData.title
                                textFormat: Text.PlainText
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                objectName: "recommendedBadge"
                                visible: card.modelData.recommended
                                text: "Aanbevolen"
                                color: Theme.primary
                                font.pixelSize: 12
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: card.modelData.subtitle
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            opacity: 0.7
                        }
                    }
                    BusyIndicator {
                        visible: card.modelData.busy
                        running: visible
                        implicitWidth: 28
                        implicitHeight: 28
                    }
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                    enabled: card.enabled
                }
            }
        }
        Label {
            objectName: "webFontsNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: dialog.fontState.webFontsNote
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            opacity: 0.7
        }
        Label {
            objectName: "missingFontError"
            Layout.fillWidth: true
            visible: dialog.fontState.error !== ""
            text: dialog.fontState.error
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Material.color(Material.Orange, Material.Shade800)
        }
        Label {
            Layout.fillWidth: true
            text: "Tip: installeer je het lettertype zelf op je pc, dan vindt Folvane het voortaan automatisch."
            wrapMode: Text.Wrap
            opacity: 0.7
            font.pixelSize: 12
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        Button {
            objectName: "missingFontCancel"
            text: "Annuleren"
            flat: true
            enabled: !dialog.fontState.downloading
            onClicked: dialog.close()
        }
    }
}
