// "Laten ondertekenen": the subject, the recipients, the order, a message,
// expiry and reminders, where each signer signs, the server address and the
// account. Its state (a SendForSigningState) decides everything; a click
// outside does not close it.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    required property QtObject sendState
    readonly property bool busy: sendState.busy
    readonly property bool submitted: sendState.submitted

    objectName: "sendForSigningDialog"
    width: Math.min(720, Overlay.overlay ? Overlay.overlay.width - 48 : 720)
    height: Math.min(implicitHeight, Overlay.overlay ? Overlay.overlay.height - 48 : implicitHeight)
    closePolicy: Popup.NoAutoClose
    onClosed: sendState.close()

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        context: Qt.WindowShortcut
        enabled: dialog.visible
        onActivated: dialog.sendState.send()
    }

    contentItem: ScrollView {
        id: scroller
        clip: true
        contentWidth: availableWidth
        implicitHeight: form.implicitHeight

        ColumnLayout {
            id: form
            width: scroller.availableWidth
            spacing: 12

            Label {
                text: "Laten ondertekenen"
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                text: "Iedereen krijgt een link en, in een aparte mail, een code om te bevestigen dat het zijn adres is. Het document gaat versleuteld naar de server en zit nooit als bijlage in de mail."
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.surfaces.muted
            }
            LabeledField {
                objectName: "send-title"
                Layout.fillWidth: true
                label: "Onderwerp"
                text: dialog.sendState.title
                error: dialog.sendState.titleError
                enabled: !dialog.busy
                onEdited: value => dialog.sendState.title = value
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: "Ontvangers"
                    font.weight: Font.DemiBold
                }
                Label {
                    text: "In volgorde tekenen"
                    font.pixelSize: 13
                    color: Theme.surfaces.muted
                }
                Switch {
                    objectName: "send-sequential"
                    checked: dialog.sendState.sequential
                    enabled: !dialog.busy
                    onToggled: dialog.sendState.sequential = checked
                }
            }
            ColumnLayout {
                id: rowList
                Layout.fillWidth: true
                spacing: 4
                Repeater {
                    model: dialog.sendState.rows
                    SignerRowItem {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        sendState: dialog.sendState
                        row: modelData
                        position: index
                        rowCount: dialog.sendState.rows.length
                    }
                }
            }
            Button {
                objectName: "send-add"
                flat: true
                text: "Ontvanger toevoegen"
                icon.source: ""
                enabled: !dialog.busy
                onClicked: dialog.sendState.add()
                Symbol {
                    anchors.left: parent.left
                    anchors.leftMargin: 2
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person_add"
                    size: 18
                    color: Theme.primary
                }
                leftPadding: 26
            }
            TextArea {
                objectName: "send-message"
                Layout.fillWidth: true
                placeholderText: "Bericht (optioneel)"
                wrapMode: TextEdit.Wrap
                enabled: !dialog.busy
                text: dialog.sendState.message
                onTextChanged: if (text !== dialog.sendState.message) dialog.sendState.message = text
                Layout.minimumHeight: font.pixelSize * 2 * 1.5 + topPadding + bottomPadding
                Layout.maximumHeight: font.pixelSize * 4 * 1.5 + topPadding + bottomPadding
            }
            Flow {
                Layout.fillWidth: true
                spacing: 16
                SendChoice {
                    objectName: "send-expiry"
                    label: "Verloopt na"
                    enabled: !dialog.busy
                    options: [{ text: "7 dagen", value: 7 }, { text: "14 dagen", value: 14 },
                              { text: "30 dagen", value: 30 }, { text: "60 dagen", value: 60 }]
                    value: dialog.sendState.expiryDays
                    onChosen: v => dialog.sendState.expiryDays = v
                }
                SendChoice {
                    objectName: "send-reminders"
                    label: "Herinneren"
                    enabled: !dialog.busy
                    options: [{ text: "Nooit", value: 0 }, { text: "Elke 2 dagen", value: 2 },
                              { text: "Elke 3 dagen", value: 3 }, { text: "Elke week", value: 7 }]
                    value: dialog.sendState.reminderDays
                    onChosen: v => dialog.sendState.reminderDays = v
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: placesRow.implicitHeight + 24
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: Theme.surfaces.border
                RowLayout {
                    id: placesRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    Symbol {
                        name: "place"
                        size: 22
                        color: Theme.surfaces.muted
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            text: "Wie tekent waar"
                            font.weight: Font.DemiBold
                        }
                        Label {
                            objectName: "send-fields-summary"
                            Layout.fillWidth: true
                            text: dialog.sendState.fieldsSummary
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12
                            color: Theme.surfaces.muted
                        }
                    }
                    Button {
                        objectName: "send-edit-fields"
                        text: dialog.sendState.hasFields ? "Aanpassen…" : "Plekken aangeven…"
                        enabled: dialog.sendState.canEditFields
                        onClicked: dialog.sendState.editFields()
                    }
                }
            }
            ItemDelegate {
                objectName: "send-server-toggle"
                Layout.fillWidth: true
                padding: 4
                onClicked: dialog.sendState.showServer = !dialog.sendState.showServer
                contentItem: RowLayout {
                    spacing: 6
                    Symbol {
                        name: dialog.sendState.showServer ? "expand_less" : "expand_more"
                        size: 18
                        color: Theme.surfaces.muted
                    }
                    Label {
                        Layout.fillWidth: true
                        text: "Kestrow-server"
                        font.pixelSize: 13
                        color: Theme.surfaces.muted
                    }
                }
            }
            LabeledField {
                objectName: "send-server"
                Layout.fillWidth: true
                visible: dialog.sendState.showServer
                label: "Serveradres"
                hint: dialog.sendState.serverHint
                text: dialog.sendState.server
                inputHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                enabled: !dialog.busy
                onEdited: value => dialog.sendState.server = value
            }
            AccountLine {
                Layout.fillWidth: true
                permission: 1
            }
            Label {
                objectName: "send-error"
                Layout.fillWidth: true
                visible: dialog.sendState.error !== ""
                text: dialog.sendState.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13
                color: Theme.error
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                BusyIndicator {
                    visible: dialog.busy
                    running: dialog.busy
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    padding: 0
                }
                Label {
                    objectName: "send-busy"
                    visible: dialog.busy
                    text: "Versturen…"
                    font.pixelSize: 13
                    color: Theme.surfaces.muted
                }
                Item { Layout.fillWidth: true }
                Button {
                    objectName: "send-cancel"
                    flat: true
                    text: "Annuleren"
                    enabled: !dialog.busy
                    onClicked: dialog.close()
                }
                Button {
                    objectName: "send-send"
                    highlighted: true
                    text: "Versturen"
                    enabled: !dialog.busy
                    leftPadding: 36
                    onClicked: dialog.sendState.send()
                    Symbol {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "send"
                        size: 18
                        color: "white"
                    }
                }
            }
        }
    }
}
