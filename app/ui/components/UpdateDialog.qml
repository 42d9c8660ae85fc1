// The update dialog for one update service: checks when it opens without an
// offer, shows the release notes, downloads and installs. A click beside it
// never closes it; while installing nothing closes it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    property QtObject updates: AppUpdates
    readonly property bool busy: updates.checking || updates.installing

    objectName: "updateDialog"
    title: updates.hasOffer ? "Versie " + updates.offerVersion + " is beschikbaar" : "Updates voor Folvane"
    closePolicy: updates.installing ? Popup.NoAutoClose : Popup.CloseOnEscape

    // After the first frame: no offer known yet, so look for one.
    onOpened: Qt.callLater(function () {
        if (dialog.visible && !dialog.updates.hasOffer)
            dialog.updates.requestCheck()
    })

    contentItem: ScrollView {
        id: scroller
        implicitWidth: 420
        implicitHeight: Math.min(body.implicitHeight, 360)
        contentWidth: 420
        clip: true

        ColumnLayout {
            id: body
            width: 420
            spacing: 0

            Label {
                objectName: "installedVersion"
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                textFormat: Text.PlainText
                text: "Geïnstalleerd: " + (dialog.updates.configured ? dialog.updates.currentVersion : "ontwikkelversie")
            }
            ProgressBar {
                objectName: "checkingBar"
                Layout.fillWidth: true
                visible: dialog.updates.checking
                indeterminate: true
            }
            ProgressBar {
                objectName: "downloadBar"
                Layout.fillWidth: true
                visible: !dialog.updates.checking && dialog.updates.installing
                from: 0
                to: 1
                value: Math.max(0, dialog.updates.progress)
            }
            Label {
                objectName: "downloadText"
                Layout.fillWidth: true
                Layout.topMargin: 8
                visible: !dialog.updates.checking && dialog.updates.installing
                textFormat: Text.PlainText
                text: "Update downloaden en controleren… " + Math.round(Math.max(0, dialog.updates.progress) * 100) + "%"
            }
            Label {
                objectName: "updateError"
                Layout.fillWidth: true
                visible: !dialog.busy && dialog.updates.error !== ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Material.color(Material.Red)
                text: dialog.updates.error
            }
            Label {
                objectName: "upToDate"
                Layout.fillWidth: true
                visible: !dialog.busy && dialog.updates.error === "" && !dialog.updates.hasOffer
                textFormat: Text.PlainText
                text: "Je hebt de nieuwste versie."
            }
            Label {
                objectName: "releaseNotes"
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                visible: !dialog.busy && dialog.updates.error === "" && dialog.updates.hasOffer
                         && dialog.updates.offerNotes !== ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: dialog.updates.offerNotes
            }
            Label {
                objectName: "installHint"
                Layout.fillWidth: true
                visible: !dialog.busy && dialog.updates.error === "" && dialog.updates.hasOffer
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: "Na het downloaden vragen we je wijzigingen op te slaan. Folvane sluit en opent opnieuw na de installatie."
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        padding: 16
        background: null

        Button {
            objectName: "closeButton"
            text: "Sluiten"
            flat: true
            enabled: !dialog.updates.installing
            onClicked: dialog.close()
        }
        Button {
            id: recheck
            objectName: "recheckButton"
            text: "Opnieuw controleren"
            flat: true
            visible: dialog.updates.configured
            enabled: !dialog.busy
            onClicked: dialog.updates.requestCheck()
            background: Rectangle {
                implicitHeight: 44
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: Theme.surfaces.border
                opacity: recheck.enabled ? 1 : 0.5
            }
        }
        FilledButton {
            objectName: "installButton"
            text: "Updaten"
            visible: dialog.updates.hasOffer
            enabled: !dialog.busy
            opacity: enabled ? 1 : 0.5
            onClicked: dialog.updates.requestInstall()
        }
    }
}
