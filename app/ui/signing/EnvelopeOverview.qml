// The overview of the envelopes dialog: one row per envelope in the
// server's order, or the text for none.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: overview

    required property var model  // an EnvelopesDialogModel
    required property var iconColor

    Label {
        objectName: "envelopesEmpty"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 32
        visible: overview.model.listLoaded && overview.model.envelopes.length === 0
        text: "Je hebt nog niets ter ondertekening verstuurd."
        color: Theme.surfaces.muted
        bottomPadding: 32
    }

    ListView {
        objectName: "envelopesList"
        anchors.fill: parent
        clip: true
        model: overview.model.envelopes
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "envelopeRow" + index
            width: ListView.view.width
            enabled: !overview.model.busy
            onClicked: overview.model.openAt(index)

            contentItem: RowLayout {
                spacing: 12
                EnvelopeIcon {
                    name: row.modelData.icon
                    size: 22
                    color: overview.iconColor(row.modelData.icon)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.line
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        color: Theme.surfaces.muted
                    }
                }
                EnvelopeIcon {
                    name: "chevron"
                    size: 20
                    color: Theme.surfaces.muted
                }
            }
        }
    }
}
