// The fingerprint question while the reader waits: the reason, "Leg je
// vinger op de lezer." and "Annuleren" (which answers no).
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: prompt

    objectName: "presence-prompt"
    visible: PresencePrompt.prompting
    closePolicy: Popup.NoAutoClose
    width: Math.min(400, (parent ? parent.width : 400) - 48)

    ColumnLayout {
        width: parent.width
        spacing: 12
        Symbol { Layout.alignment: Qt.AlignHCenter; name: "fingerprint"; size: 40; color: Theme.secondary }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: PresencePrompt.reason
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Leg je vinger op de lezer."
        }
        Button {
            Layout.alignment: Qt.AlignRight
            flat: true
            text: "Annuleren"
            onClicked: PresencePrompt.cancel()
        }
    }
}
