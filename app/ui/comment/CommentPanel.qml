// The side panel with every comment thread of the document, filtered by
// review state. The viewer shows it beside the pages while the comment tool
// is active in a wide window.
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Folvane

Rectangle {
    id: panelView

    property EditSession session: null
    readonly property CommentPanelModel model: panel

    // Scroll the pages to the comment's page and rectangle.
    signal reveal(int page, rect area)
    // The viewer switches back to the read tool.
    signal closeRequested()
    signal notice(string text)

    objectName: "commentPanel"
    width: 340
    color: Theme.surfaces.panel

    CommentPanelModel {
        id: panel
        screen: panelView
        session: panelView.session
        onReveal: (page, area) => panelView.reveal(page, area)
        onCloseRequested: panelView.closeRequested()
        onNotice: text => panelView.notice(text)
        onScrollToCard: key => Qt.callLater(() => list.scrollTo(key))
    }

    Rectangle { width: 1; height: parent.height; color: Theme.surfaces.border }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Label {
                Layout.fillWidth: true
                text: "Opmerkingen"
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            ToolButton {
                objectName: "commentPanelClose"
                ToolTip.visible: hovered
                ToolTip.text: "Paneel sluiten"
                contentItem: Symbol { name: "close"; size: 18; color: Theme.surfaces.muted }
                onClicked: panel.close()
            }
        }
        Row {
            visible: panel.hasThreads
            Layout.leftMargin: 12
            Layout.bottomMargin: 8
            spacing: 6
            Repeater {
                model: panel.chips
                Button {
                    id: chip
                    required property var modelData
                    // The chosen filter's face, where the window draws in software.
                    readonly property PlainLayersInSoftware plainLayers: PlainLayersInSoftware { target: chip }
                    objectName: "commentFilter-" + modelData.filter
                    flat: !modelData.current
                    highlighted: modelData.current
                    text: modelData.label
                    font.pixelSize: 12
                    contentItem: PlainButtonText {}
                    onClicked: panel.filter = modelData.filter
                }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.surfaces.border }

        BusyIndicator {
            visible: !panel.loaded
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 40
        }
        ColumnLayout {
            objectName: "commentEmptyState"
            visible: panel.loaded && panel.rows.length === 0
            Layout.fillWidth: true
            Layout.topMargin: 48
            Layout.margins: 24
            spacing: 8
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 56; height: 56; radius: 28
                color: Qt.rgba(0.12, 0.62, 0.48, 0.12)
                Symbol { anchors.centerIn: parent; name: "comment"; size: 26; color: "#1F9E7A" }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: panel.emptyTitle
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: panel.emptyText
                textFormat: Text.PlainText
                color: Theme.surfaces.muted
            }
        }
        ListView {
            id: list
            objectName: "commentList"
            visible: panel.loaded && panel.rows.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 10
            topMargin: 12
            bottomMargin: 12
            model: panel.rows

            function scrollTo(key) {
                for (let i = 0; i < panel.rows.length; ++i) {
                    if (panel.rows[i].key !== key)
                        continue
                    positionViewAtIndex(i, ListView.Contain)
                    const item = itemAtIndex(i)
                    if (!item)
                        return
                    const target = Math.max(originY - topMargin,
                                            Math.min(item.y - height * 0.2,
                                                     originY + contentHeight + bottomMargin - height))
                    scrollAnimation.to = target
                    scrollAnimation.restart()
                    return
                }
            }
            NumberAnimation {
                id: scrollAnimation
                target: list
                property: "contentY"
                duration: 260
                easing.type: Easing.OutCubic
            }

            delegate: Loader {
                required property var modelData
                width: ListView.view.width - 24
                x: 12
                sourceComponent: modelData.kind === "page" ? pageLabel : cardComponent
                Component {
                    id: pageLabel
                    RowLayout {
                        spacing: 8
                        Label {
                            text: modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            font.letterSpacing: 1
                            color: Theme.surfaces.muted
                        }
                        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.surfaces.border }
                    }
                }
                Component {
                    id: cardComponent
                    CommentCard { cardData: modelData; panel: panelView.model }
                }
            }
        }
    }
}
