// The signature dialog: who signed, what unlocking means, and the way to
// unlock ("unlock") or to put the signatures back ("restore").
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

FlowQuestionDialog {
    id: dialog

    required property var texts  // ViewerFlows.signatureDialogTexts(editing)

    LockColors { id: colors }

    objectName: "signatureDialog"
    title: texts.title
    message: texts.text
    symbol: texts.icon
    tone: colors.byRole(texts.color)
    choices: {
        const list = [{ text: texts.dismissLabel, value: undefined }]
        if (texts.action !== "")
            list.push({ text: texts.actionLabel, value: texts.action, highlighted: true })
        return list
    }

    Repeater {
        model: dialog.texts.rows
        delegate: RowLayout {
            required property var modelData
            Layout.fillWidth: true
            spacing: 10
            LockSymbol {
                Layout.alignment: Qt.AlignTop
                objectName: "signatureRowSymbol"
                name: modelData.icon
                color: colors.byRole(modelData.color)
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: modelData.signer
                    textFormat: Text.PlainText
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: modelData.date !== ""
                    text: modelData.date
                    textFormat: Text.PlainText
                    color: Theme.surfaces.muted
                    font.pixelSize: 12
                }
                Label {
                    Layout.fillWidth: true
                    visible: modelData.reason !== ""
                    text: modelData.reason
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
