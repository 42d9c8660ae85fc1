// A plain viewer page until the real viewer is part of the program: it shows
// the document's name and page count, and closes the document once when it
// is left.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: viewer

    required property OpenedDocument document
    required property int ticket
    signal done(int ticket)

    function leave() {
        if (StackView.view)
            StackView.view.pop()
    }

    StackView.onRemoved: {
        document.close()
        done(ticket)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaces.background
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        color: Theme.surfaces.panel
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.surfaces.border
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 10
            ToolButton {
                objectName: "backButton"
                ToolTip.visible: hovered
                ToolTip.delay: 450
                ToolTip.text: "Terug"
                contentItem: Symbol {
                    name: "back"
                    size: 20
                    color: Theme.onSurface
                }
                onClicked: viewer.leave()
            }
            PdfMark {
                size: 18
                ink: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: viewer.document ? viewer.document.name : ""
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideMiddle
            }
        }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: bar.height / 2
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: viewer.document ? viewer.document.name : ""
            font.pixelSize: 22
            font.weight: Font.Bold
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: !viewer.document ? ""
                  : viewer.document.pageCount === 1 ? "1 pagina" : viewer.document.pageCount + " pagina's"
            color: Theme.surfaces.muted
            font.pixelSize: 14
        }
    }

    Shortcut {
        sequence: "Esc"
        enabled: viewer.StackView.status === StackView.Active
        onActivated: viewer.leave()
    }
}
