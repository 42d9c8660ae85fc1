// The detail of one envelope: its state, every recipient with a bell where
// a reminder helps, and the actions its status allows.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ScrollView {
    id: detail

    required property var model  // an EnvelopesDialogModel
    required property var iconColor
    signal cancelAsked()

    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        width: detail.availableWidth
        spacing: 0

        RowLayout {
            spacing: 8
            EnvelopeIcon {
                name: detail.model.detailIcon
                size: 22
                color: detail.iconColor(detail.model.detailIcon)
            }
            Label {
                objectName: "detailProgress"
                Layout.fillWidth: true
                text: detail.model.detailProgress
                textFormat: Text.PlainText
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }

        Label {
            objectName: "detailLine"
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: detail.model.detailLine
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.surfaces.muted
            wrapMode: Text.Wrap
        }

        Repeater {
            model: detail.model.recipients
            delegate: RowLayout {
                id: recipient
                required property var modelData
                required property int index
                objectName: "recipientRow" + index
                Layout.fillWidth: true
                Layout.topMargin: index === 0 ? 12 : 6
                spacing: 12

                EnvelopeIcon {
                    name: recipient.modelData.icon
                    size: 20
                    color: detail.iconColor(recipient.modelData.icon)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: recipient.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: recipient.modelData.line
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 13
                        color: Theme.surfaces.muted
                    }
                }
                EnvelopeIconButton {
                    objectName: "bell" + recipient.index
                    visible: recipient.modelData.bell
                    symbol: "bell"
                    tip: "Herinnering sturen"
                    enabled: !detail.model.busy
                    onClicked: detail.model.remindRecipient(recipient.index)
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 8
            layoutDirection: Qt.RightToLeft

            FilledButton {
                objectName: "saveSigned"
                visible: detail.model.canSaveSigned
                enabled: !detail.model.busy
                text: "Getekende versie opslaan"
                onClicked: detail.model.saveSigned()
                contentItem: RowLayout {
                    spacing: 8
                    EnvelopeIcon {
                        name: "download"
                        size: 18
                        color: Theme.onPrimary
                    }
                    Label {
                        text: "Getekende versie opslaan"
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.onPrimary
                    }
                }
            }
            Button {
                objectName: "remindEveryone"
                visible: detail.model.canCancel
                enabled: !detail.model.busy
                text: "Iedereen herinneren"
                leftPadding: 14
                contentItem: RowLayout {
                    spacing: 6
                    EnvelopeIcon {
                        name: "bell"
                        size: 18
                        color: Theme.onSurface
                    }
                    Label {
                        text: "Iedereen herinneren"
                    }
                }
                background: Rectangle {
                    implicitHeight: 40
                    radius: 12
                    color: "transparent"
                    border.color: Theme.surfaces.border
                    border.width: 1
                }
                onClicked: detail.model.remindEveryone()
            }
            Button {
                objectName: "cancelEnvelope"
                visible: detail.model.canCancel
                enabled: !detail.model.busy
                text: "Intrekken"
                flat: true
                onClicked: detail.cancelAsked()
            }
        }
    }
}
