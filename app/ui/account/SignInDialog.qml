// The sign-in dialog over SignInDialogModel: the case's icon and title, its
// text, a waiting line while the browser sign-in runs, the error line, and
// "Annuleren"/"Sluiten" with "Aanmelden" or "Ander account". Closing it in
// any way cancels a running sign-in.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    objectName: "signInDialog"
    property SignInDialogModel model: null
    readonly property color errorColour: Theme.dark ? "#F2B8B5" : "#B3261E"

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: if (model) model.dismiss()

    Connections {
        target: dialog.model
        function onClosed() { dialog.close() }
    }

    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 14 }
        Symbol {
            Layout.topMargin: 24
            name: dialog.model ? dialog.model.icon : "person"
            size: 24
            color: Theme.onSurface
        }
        Label {
            objectName: "signInTitle"
            Layout.topMargin: 24
            Layout.fillWidth: true
            text: dialog.model ? dialog.model.title : ""
            textFormat: Text.PlainText
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
    }

    ColumnLayout {
        width: 400
        spacing: 0
        Label {
            objectName: "signInBody"
            Layout.preferredWidth: 400
            text: dialog.model ? dialog.model.body : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            lineHeight: 1.4
        }
        RowLayout {
            objectName: "signInWaiting"
            visible: dialog.model && dialog.model.signingIn
            Layout.topMargin: 16
            spacing: 10
            BusyIndicator {
                running: parent.visible
                implicitWidth: 16
                implicitHeight: 16
                padding: 0
            }
            Label {
                text: "Rond het aanmelden af in je browser…"
                font.pixelSize: 13
                color: Theme.surfaces.muted
            }
        }
        Label {
            objectName: "signInError"
            visible: dialog.model && dialog.model.errorText !== ""
            Layout.topMargin: 12
            Layout.preferredWidth: 400
            text: dialog.model ? dialog.model.errorText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: dialog.errorColour
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "signInDismiss"
            Layout.bottomMargin: 16
            flat: true
            text: dialog.model ? dialog.model.dismissText : "Annuleren"
            contentItem: PlainButtonText {}
            onClicked: dialog.close()
        }
        Button {
            objectName: "signInSwitch"
            visible: dialog.model && dialog.model.primaryOutlined
            Layout.bottomMargin: 16
            flat: true
            enabled: dialog.model && !dialog.model.signingIn
            text: "Ander account"
            background: Rectangle {
                implicitHeight: 36
                radius: 18
                color: "transparent"
                border.color: Theme.surfaces.border
            }
            onClicked: dialog.model.switchAccount()
        }
        FilledButton {
            objectName: "signInPrimary"
            visible: dialog.model && !dialog.model.primaryOutlined
            Layout.bottomMargin: 16
            Layout.rightMargin: 16
            enabled: dialog.model && !dialog.model.signingIn
            symbol: "login"
            text: "Aanmelden"
            onClicked: dialog.model.signIn()
        }
        Item { implicitWidth: 16; visible: dialog.model && dialog.model.primaryOutlined }
    }
}
