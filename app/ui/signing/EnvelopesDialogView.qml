// The envelopes dialog: the user's requests for signatures on the signing
// server and, for one of them, the state of every recipient, with
// reminders, cancelling and saving the signed version. A thin view over
// EnvelopesDialogModel; EnvelopesDialog.open(screen, notices) shows it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import QtCore
import Folvane

ThemedDialog {
    id: dialog

    required property var model  // an EnvelopesDialogModel
    readonly property color errorColor: Theme.dark ? "#F2B8B5" : "#B3261E"
    readonly property color green: "#1F9E7A"

    function iconColor(icon) {
        if (icon === "done" || icon === "signed")
            return green
        if (icon === "blocked" || icon === "error")
            return errorColor
        return Theme.surfaces.muted
    }

    objectName: "envelopesDialog"
    width: Math.min(620, parent ? parent.width - 32 : 620)
    height: Math.min(640, parent ? parent.height - 32 : 640)
    padding: 20
    closePolicy: Popup.CloseOnEscape

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 4

            EnvelopeIconButton {
                objectName: "envelopesBack"
                visible: dialog.model.detailShown
                symbol: "back"
                tip: "Alle verzoeken"
                enabled: !dialog.model.busy
                onClicked: dialog.model.back()
            }
            Label {
                objectName: "envelopesTitle"
                Layout.fillWidth: true
                text: dialog.model.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            EnvelopeIconButton {
                objectName: "envelopesRefresh"
                symbol: "refresh"
                tip: "Vernieuwen"
                enabled: !dialog.model.busy
                onClicked: dialog.model.refresh()
            }
            EnvelopeIconButton {
                objectName: "envelopesClose"
                symbol: "close"
                tip: "Sluiten"
                onClicked: dialog.close()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            Layout.topMargin: 4
            ProgressBar {
                objectName: "envelopesBusy"
                anchors.fill: parent
                visible: dialog.model.busy
                indeterminate: true
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8

            EnvelopeOverview {
                anchors.fill: parent
                visible: !dialog.model.detailShown
                model: dialog.model
                iconColor: dialog.iconColor
            }
            EnvelopeDetail {
                anchors.fill: parent
                visible: dialog.model.detailShown
                model: dialog.model
                iconColor: dialog.iconColor
                onCancelAsked: confirmCancel.open()
            }
        }

        Label {
            objectName: "envelopesMessage"
            Layout.fillWidth: true
            Layout.topMargin: 8
            visible: text !== ""
            text: dialog.model.errorText !== "" ? dialog.model.errorText : dialog.model.noticeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: dialog.model.errorText !== "" ? dialog.errorColor : Theme.surfaces.muted
        }
    }

    onClosed: model.dispose()

    ThemedDialog {
        id: confirmCancel
        objectName: "cancelConfirmation"
        parent: Overlay.overlay
        title: "Verzoek intrekken?"
        width: Math.min(440, dialog.width)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        Label {
            width: parent.width
            text: "De links in de mails werken daarna niet meer. Wie al heeft getekend, krijgt hiervan bericht."
            wrapMode: Text.Wrap
        }

        footer: DialogButtonBox {
            Button {
                objectName: "cancelNo"
                text: "Annuleren"
                flat: true
                onClicked: confirmCancel.close()
            }
            FilledButton {
                objectName: "cancelYes"
                text: "Intrekken"
                onClicked: {
                    confirmCancel.close()
                    dialog.model.cancelEnvelope()
                }
            }
        }
    }

    FileChooser {
        id: saveDialog
        objectName: "signedSaveDialog"
        fileMode: FileDialog.SaveFile
        // The file agreed to, a link followed, is the one written.
        onAccepted: dialog.model.answerSave(agreedFile.toString() !== "" ? agreedFile : selectedFile)
        onRejected: dialog.model.answerSave("")
    }

    Connections {
        target: dialog.model
        function onSaveAsked(title, suggestedName) {
            saveDialog.title = title
            saveDialog.selectedFile = "file:///" + encodeURIComponent(suggestedName)
            saveDialog.openIn(StandardPaths.writableLocation(StandardPaths.DocumentsLocation))
        }
    }
}
