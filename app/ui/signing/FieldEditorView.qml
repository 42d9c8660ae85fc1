// "Wie tekent waar": the full-window editor of where each signer signs. The
// side panel chooses the signer and the kind of field; the page column shows
// the document's pages (only those near the view are built) with the placed
// fields over them. Its state (a FieldEditorState) decides everything; a
// click outside cannot close it.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Popup {
    id: view

    required property QtObject editor
    required property var renderer
    readonly property int revision: editor.revision
    readonly property var kindSymbols: ["pen", "short_text", "calendar", "badge"]
    // The page column (tests and measurements).
    readonly property alias pageColumn: pages

    objectName: "fieldEditor"
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    // Drawn plainly by the software renderer, shadows left out.
    readonly property PlainLayersInSoftware plainLayers: PlainLayersInSoftware {
        target: view.contentItem ? view.contentItem.parent : null
    }
    onAboutToShow: plainLayers.apply()
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.surfaces.panel
    Material.foreground: Theme.onSurface
    font.family: Theme.fontFamily
    font.capitalization: Font.MixedCase
    background: Rectangle { color: Theme.surfaces.background }
    onOpened: keys.forceActiveFocus()

    contentItem: Item {
        id: keys
        focus: true
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
                view.editor.removeSelected()
                event.accepted = true
            } else if (event.key === Qt.Key_Escape) {
                view.editor.clearSelection()
                event.accepted = true
            }
        }

        Rectangle {
            id: titleBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56
            color: Theme.surfaces.panel
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 16
                spacing: 8
                ToolButton {
                    objectName: "fieldEditor-close"
                    ToolTip.visible: hovered
                    ToolTip.text: "Annuleren"
                    contentItem: Symbol { name: "close"; size: 20; color: Theme.onSurface }
                    onClicked: view.close()
                }
                Label {
                    Layout.fillWidth: true
                    text: "Wie tekent waar"
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                }
                Button {
                    objectName: "fieldEditor-clear"
                    flat: true
                    text: "Alles weghalen"
                    leftPadding: 36
                    enabled: view.editor.fieldCount > 0
                    onClicked: view.editor.clearAll()
                    Symbol {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "sweep"
                        size: 18
                        color: parent.enabled ? Theme.primary : Theme.surfaces.muted
                    }
                }
                Button {
                    objectName: "fieldEditor-done"
                    highlighted: true
                    text: "Klaar"
                    leftPadding: 36
                    onClicked: view.editor.done()
                    Symbol {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "check"
                        size: 18
                        color: "white"
                    }
                }
            }
        }

        ScrollView {
            id: panel
            anchors.top: titleBar.bottom
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            width: 280
            contentWidth: availableWidth
            background: Rectangle { color: Theme.surfaces.panel }

            ColumnLayout {
                width: panel.availableWidth - 32
                x: 16
                spacing: 8

                Item { implicitHeight: 4 }
                Label { text: "1. Wie"; font.weight: Font.DemiBold }
                Repeater {
                    model: view.editor.signerCount
                    FieldSignerTile {
                        required property int index
                        Layout.fillWidth: true
                        editor: view.editor
                        signer: index
                    }
                }
                Label { text: "2. Wat"; font.weight: Font.DemiBold }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    Repeater {
                        model: 4
                        Button {
                            required property int index
                            objectName: "kind-chip-" + index
                            highlighted: view.editor.kind === index
                            flat: !highlighted
                            text: view.editor.kindLabel(index)
                            contentItem: PlainButtonText {}
                            leftPadding: 32
                            onClicked: view.editor.kind = index
                            Symbol {
                                anchors.left: parent.left
                                anchors.leftMargin: 10
                                anchors.verticalCenter: parent.verticalCenter
                                name: view.kindSymbols[parent.index]
                                size: 16
                                color: Theme.onSurface
                            }
                        }
                    }
                }
                Label { text: "3. Waar"; font.weight: Font.DemiBold }
                Label {
                    Layout.fillWidth: true
                    text: view.editor.hint
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.surfaces.muted
                }
                Label { text: "Paraaf op elke pagina"; font.weight: Font.DemiBold }
                Button {
                    objectName: "initials-current"
                    Layout.fillWidth: true
                    text: "Voor " + view.editor.signerName(view.editor.currentSigner)
                    onClicked: view.editor.initialsEverywhere(false)
                    contentItem: Label {
                        text: parent.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        leftPadding: 24
                    }
                    Symbol {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "short_text"
                        size: 16
                        color: Theme.onSurface
                    }
                }
                Button {
                    objectName: "initials-everyone"
                    Layout.fillWidth: true
                    visible: view.editor.signerCount > 1
                    text: "Voor iedereen"
                    leftPadding: 36
                    onClicked: view.editor.initialsEverywhere(true)
                    Symbol {
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        name: "group"
                        size: 16
                        color: Theme.onSurface
                    }
                }
                ColumnLayout {
                    objectName: "selected-section"
                    Layout.fillWidth: true
                    visible: view.editor.selected >= 0
                    spacing: 8
                    Label { text: "Geselecteerd veld"; font.weight: Font.DemiBold }
                    Label { text: "In te vullen door"; font.pixelSize: 12; color: Theme.surfaces.muted }
                    ComboBox {
                        objectName: "selected-signer"
                        Layout.fillWidth: true
                        model: view.editor.signerCount
                        currentIndex: view.editor.selectedSigner
                        displayText: view.editor.signerName(currentIndex)
                        onActivated: index => view.editor.setFieldSigner(view.editor.selected, index)
                        delegate: ItemDelegate {
                            required property int index
                            width: ListView.view ? ListView.view.width : 200
                            contentItem: Row {
                                spacing: 8
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 10; height: 10; radius: 5
                                    color: view.editor.signerColor(index)
                                }
                                Label { text: view.editor.signerName(index); textFormat: Text.PlainText }
                            }
                        }
                    }
                    Button {
                        objectName: "selected-delete"
                        flat: true
                        text: "Veld weghalen"
                        leftPadding: 36
                        onClicked: view.editor.remove(view.editor.selected)
                        Symbol {
                            anchors.left: parent.left
                            anchors.leftMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: "delete"
                            size: 16
                            color: Theme.primary
                        }
                    }
                }
                Item { implicitHeight: 16 }
            }
        }

        Rectangle {
            id: divider
            anchors.top: titleBar.bottom
            anchors.bottom: parent.bottom
            anchors.left: panel.right
            width: 1
            color: Theme.surfaces.border
        }

        ListView {
            id: pages
            objectName: "fieldEditor-pages"
            anchors.top: titleBar.bottom
            anchors.bottom: parent.bottom
            anchors.left: divider.right
            anchors.right: parent.right
            clip: true
            model: view.editor.pageCount
            // Only the pages in or near the view are built (no current item
            // that the list would keep).
            cacheBuffer: 400
            currentIndex: -1
            // A page scrolled away hands its items to the next one instead
            // of being destroyed and built again.
            reuseItems: true
            spacing: 16
            header: Item { height: 24 }
            footer: Item { height: 24 }
            readonly property real zoom: view.editor.zoomFor(width)
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: pageItem
                required property int index
                readonly property size points: view.editor.pagePoints(index)
                readonly property real imageWidth: points.width * pages.zoom * 4 / 3
                readonly property real imageHeight: points.height * pages.zoom * 4 / 3
                width: pages.width
                height: imageHeight + caption.height + 6

                PageTile {
                    id: tile
                    x: (pageItem.width - width) / 2
                    width: pageItem.imageWidth
                    height: pageItem.imageHeight
                    renderer: view.renderer
                    page: pageItem.index
                    imageName: "fieldEditor-page-" + pageItem.index

                    MouseArea {
                        anchors.fill: parent
                        onReleased: mouse => {
                            view.editor.place(pageItem.index, mouse.x / width, mouse.y / height)
                            keys.forceActiveFocus()
                        }
                    }
                    Repeater {
                        model: view.revision >= 0 ? view.editor.boxesOn(pageItem.index) : []
                        FieldBox {
                            required property var modelData
                            editor: view.editor
                            field: modelData
                            imageWidth: pageItem.imageWidth
                            imageHeight: pageItem.imageHeight
                            onEditorFocus: keys.forceActiveFocus()
                        }
                    }
                }
                // A plain Text: one is built for every page scrolled into view.
                Text {
                    id: caption
                    anchors.top: tile.bottom
                    anchors.topMargin: 6
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Pagina " + (pageItem.index + 1)
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    color: Theme.surfaces.muted
                }
            }
        }

        Rectangle {
            objectName: "fieldEditor-banner"
            visible: view.editor.error !== ""
            anchors.top: titleBar.bottom
            anchors.left: divider.right
            anchors.right: parent.right
            height: bannerText.implicitHeight + 20
            color: Qt.tint(Theme.surfaces.panel, Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.18))
            Label {
                id: bannerText
                anchors.fill: parent
                anchors.margins: 10
                text: view.editor.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.error
            }
        }

        Rectangle {
            id: notice
            objectName: "fieldEditor-notice"
            visible: noticeTimer.running
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            anchors.horizontalCenter: pages.horizontalCenter
            width: noticeText.implicitWidth + 32
            height: noticeText.implicitHeight + 20
            radius: 8
            color: Theme.tooltipBackground
            Label {
                id: noticeText
                anchors.centerIn: parent
                text: view.editor.notice
                textFormat: Text.PlainText
                color: Theme.tooltipText
            }
            Timer {
                id: noticeTimer
                interval: 2000
            }
            Connections {
                target: view.editor
                function onNoticeChanged() { noticeTimer.restart() }
            }
        }
    }
}
