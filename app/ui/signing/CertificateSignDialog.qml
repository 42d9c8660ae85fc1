// The certificate dialog: choose the certificate for a digital (PAdES)
// signature, open one from a .pfx file, and give an optional reason and
// place. It signs nothing itself: `show()` opens it, and when it closes
// `certModel.lastChoice` holds the choice (signal `chosen`) or it was closed
// with nothing (signal `dismissed`). The state lives in the certModel.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    objectName: "certificateSignDialog"
    title: "Ondertekenen met certificaat"

    readonly property alias model: certModel
    signal chosen()
    signal dismissed()

    function show() {
        certModel.open()
    }

    width: Math.min(540, Overlay.overlay ? Overlay.overlay.width - 48 : 540)
    height: Math.min(implicitHeight, Overlay.overlay ? Overlay.overlay.height - 48 : implicitHeight)
    closePolicy: certModel.busy ? Popup.NoAutoClose : Popup.CloseOnEscape

    onClosed: certModel.cancel()

    CertificateSignDialogModel {
        id: certModel
        onShownChanged: {
            if (shown)
                dialog.open()
            else
                dialog.close()
        }
        onClosed: function(wasChosen) {
            if (wasChosen)
                dialog.chosen()
            else
                dialog.dismissed()
        }
        onFileAsked: fileDialog.open()
        onPasswordAsked: function(fileName) { passwordDialog.ask(fileName) }
    }

    FileChooser {
        id: fileDialog
        objectName: "certificateFileDialog"
        title: "Certificaatbestand kiezen"
        nameFilters: ["Certificaatbestand (*.pfx *.p12)"]
        onAccepted: certModel.answerFile(selectedFile)
        onRejected: certModel.answerNoFile()
    }

    CertificatePasswordDialog {
        id: passwordDialog
        onAnswered: function(password) { certModel.answerPassword(password) }
        onCancelled: certModel.answerNoPassword()
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 14

            Label {
                Layout.fillWidth: true
                text: "Zet een digitale handtekening (PAdES) met je eigen certificaat, bijvoorbeeld van je smartcard of een .pfx-bestand. Elke PDF-lezer kan daarna zien wie heeft getekend en of het document nog onveranderd is. Wil je ook een zichtbare handtekening, zet die dan eerst met Tekenen."
                wrapMode: Text.Wrap
                color: Theme.surfaces.muted
            }

            ProgressBar {
                objectName: "loadingBar"
                Layout.fillWidth: true
                visible: certModel.loading
                indeterminate: true
            }

            Label {
                objectName: "emptyStoreText"
                Layout.fillWidth: true
                visible: !certModel.loading && certModel.emptyStore
                text: "Er staan geen persoonlijke certificaten met sleutel op deze computer. Steek je smartcard in, of kies een certificaatbestand."
                wrapMode: Text.Wrap
            }

            ScrollView {
                objectName: "tileArea"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(260, tileColumn.implicitHeight)
                visible: !certModel.loading && certModel.tiles.length > 0
                contentWidth: availableWidth
                clip: true
                ColumnLayout {
                    id: tileColumn
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: certModel.tiles
                        delegate: CertificateTile {
                            Layout.fillWidth: true
                            busy: certModel.busy
                            onChosen: function(index) { certModel.select(index) }
                        }
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                visible: !certModel.loading
                spacing: 8
                Button {
                    objectName: "deviceButton"
                    visible: !certModel.systemStore
                    enabled: !certModel.busy
                    flat: true
                    text: "Certificaat op dit toestel"
                    onClicked: certModel._pickDevice()
                }
                Button {
                    objectName: "pfxButton"
                    enabled: !certModel.busy
                    flat: true
                    text: "Certificaatbestand (.pfx)…"
                    onClicked: certModel._pickPfx()
                }
                Button {
                    objectName: "refreshButton"
                    visible: certModel.systemStore
                    enabled: !certModel.busy
                    flat: true
                    text: "Vernieuwen"
                    onClicked: certModel.refresh()
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    text: "Reden (optioneel)"
                    font.pixelSize: 12
                    color: Theme.surfaces.muted
                }
                TextField {
                    objectName: "reasonField"
                    Layout.fillWidth: true
                    enabled: !certModel.busy
                    placeholderText: "Bijvoorbeeld: akkoord"
                    text: certModel.reason
                    onTextEdited: certModel.reason = text
                }
                Label {
                    Layout.topMargin: 6
                    text: "Plaats (optioneel)"
                    font.pixelSize: 12
                    color: Theme.surfaces.muted
                }
                TextField {
                    objectName: "locationField"
                    Layout.fillWidth: true
                    enabled: !certModel.busy
                    text: certModel.location
                    onTextEdited: certModel.location = text
                }
            }

            Label {
                Layout.fillWidth: true
                text: "Na ondertekenen kan het document niet meer worden gewijzigd. Bij een smartcard vraagt het systeem om je pincode."
                wrapMode: Text.Wrap
                font.pixelSize: 12
                color: Theme.surfaces.muted
            }

            Label {
                objectName: "errorText"
                Layout.fillWidth: true
                visible: certModel.errorText !== ""
                text: certModel.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.error
            }
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "cancelButton"
            text: "Annuleren"
            flat: true
            enabled: !certModel.busy
            onClicked: certModel.cancel()
        }
        Button {
            objectName: "signButton"
            text: "Ondertekenen en opslaan…"
            flat: true
            enabled: certModel.canSign
            onClicked: certModel._sign()
        }
    }
}
