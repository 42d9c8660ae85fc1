// The text controls of the viewer's toolbar: font, size, bold, italic,
// underline and colour of the inline edit, the text box, or the next text
// typed. The bar and its menus keep the inline editor open. Its
// TextStyleBarModel reads the style from the session and applies choices.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: bar

    required property EditSession session
    // Taps here are not taps outside the inline editor.
    readonly property bool keepsTextEditing: true

    objectName: "textStyleBar"
    implicitWidth: row.implicitWidth
    implicitHeight: 40

    TextStyleBarModel {
        id: barModel
        session: bar.session
        onNotice: text => failure.show(text)
    }

    // A menu below its face, at most 320 × 420 px; it keeps the editor open.
    component StyleMenu: Popup {
        id: menu
        property string title
        y: parent ? parent.height + 4 : 0
        width: Math.min(320, implicitWidth)
        height: Math.min(420, implicitHeight)
        padding: 8
        focus: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: Rectangle {
            readonly property bool keepsTextEditing: true
            radius: 8
            color: Theme.surfaces.panel
            border.color: Theme.surfaces.border
        }
    }

    RowLayout {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        // Font picker: the current family drawn in itself.
        Item {
            id: fontFace
            objectName: "fontPicker"
            implicitWidth: 170
            implicitHeight: 32
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.inputFill
                border.color: Theme.surfaces.border
            }
            Label {
                objectName: "fontPickerFamily"
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.right: fontMark.left
                anchors.verticalCenter: parent.verticalCenter
                text: barModel.family
                textFormat: Text.PlainText
                font.family: barModel.drawingFamily
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                id: fontMark
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: "▾"
            }
            MouseArea {
                anchors.fill: parent
                ToolTip.visible: containsMouse
                ToolTip.text: "Lettertype"
                hoverEnabled: true
                onClicked: {
                    barModel.loadFamilies()
                    fontMenu.visible ? fontMenu.close() : fontMenu.open()
                }
            }
            StyleMenu {
                id: fontMenu
                title: "Lettertype"
                contentItem: ListView {
                    readonly property bool keepsTextEditing: true
                    implicitHeight: contentHeight
                    implicitWidth: 240
                    clip: true
                    model: barModel.families
                    delegate: ItemDelegate {
                        id: familyItem
                        required property string modelData
                        objectName: "fontFamily-" + modelData
                        width: ListView.view.width
                        focusPolicy: Qt.NoFocus
                        contentItem: RowLayout {
                            Label {
                                text: familyItem.modelData === barModel.family ? "✓" : ""
                                textFormat: Text.PlainText
                                Layout.preferredWidth: 16
                            }
                            Label {
                                Layout.fillWidth: true
                                text: familyItem.modelData
                                textFormat: Text.PlainText
                                font.family: familyItem.modelData === "Helvetica" ? "Arial" : familyItem.modelData
                                font.pixelSize: 14
                                elide: Text.ElideRight
                            }
                        }
                        onClicked: {
                            fontMenu.close()
                            barModel.chooseFamily(familyItem.modelData)
                        }
                    }
                }
            }
        }

        // Size picker: a small field and the presets.
        Item {
            id: sizePicker
            objectName: "sizePicker"
            implicitWidth: sizeField.implicitWidth + sizeMark.implicitWidth + 4
            implicitHeight: 32
            ToolTip.visible: sizeHover.hovered
            ToolTip.text: "Lettergrootte (punten)"
            HoverHandler { id: sizeHover }
            TextField {
                id: sizeField
                objectName: "sizeField"
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 48
                horizontalAlignment: TextInput.AlignHCenter
                validator: RegularExpressionValidator { regularExpression: /[0-9.,]*/ }
                text: barModel.sizeText
                onActiveFocusChanged: {
                    if (activeFocus) {
                        selectAll()
                    } else {
                        if (!barModel.submitSizeText(text))
                            text = barModel.sizeText
                    }
                }
                onAccepted: sizeField.focus = false
                Connections {
                    target: barModel
                    function onChanged() {
                        if (!sizeField.activeFocus)
                            sizeField.text = barModel.sizeText
                    }
                }
            }
            Label {
                id: sizeMark
                anchors.left: sizeField.right
                anchors.leftMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                text: "▾"
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -6
                    onClicked: sizeMenu.visible ? sizeMenu.close() : sizeMenu.open()
                }
            }
            StyleMenu {
                id: sizeMenu
                title: "Kies een grootte"
                contentItem: ListView {
                    readonly property bool keepsTextEditing: true
                    implicitHeight: contentHeight
                    implicitWidth: 100
                    clip: true
                    model: barModel.sizePresets
                    delegate: ItemDelegate {
                        id: sizeItem
                        required property var modelData
                        width: ListView.view.width
                        focusPolicy: Qt.NoFocus
                        text: (Number(sizeItem.modelData) === barModel.size ? "✓ " : "   ") + sizeItem.modelData
                        contentItem: PlainButtonText { horizontalAlignment: Text.AlignLeft }
                        onClicked: {
                            sizeMenu.close()
                            barModel.chooseSize(Number(sizeItem.modelData))
                        }
                    }
                }
            }
        }

        BarDivider {}

        BarIconButton {
            objectName: "boldButton"
            symbol: "bold"
            tip: "Vet (Ctrl+B)"
            active: barModel.bold
            onTriggered: barModel.toggleBold()
        }
        BarIconButton {
            objectName: "italicButton"
            symbol: "italic"
            tip: "Cursief (Ctrl+I)"
            active: barModel.italic
            onTriggered: barModel.toggleItalic()
        }
        BarIconButton {
            objectName: "underlineButton"
            symbol: "underline"
            tip: "Onderstrepen (Ctrl+U)"
            active: barModel.underline
            onTriggered: barModel.toggleUnderline()
        }

        // Colour picker: "A" over a bar in the current colour.
        Item {
            id: colorFace
            objectName: "colorPicker"
            implicitWidth: 44
            implicitHeight: 32
            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                spacing: 1
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "A"
                    font.bold: true
                }
                Rectangle {
                    objectName: "colorBar"
                    width: 18
                    height: 4
                    color: barModel.color
                    border.width: barModel.colorOutlined ? 1 : 0
                    border.color: Theme.surfaces.border
                }
            }
            Label {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "▾"
            }
            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                ToolTip.visible: containsMouse
                ToolTip.text: "Tekstkleur"
                onClicked: colorMenu.visible ? colorMenu.close() : colorMenu.open()
            }
            StyleMenu {
                id: colorMenu
                title: "Tekstkleur"
                contentItem: Grid {
                    readonly property bool keepsTextEditing: true
                    columns: 3
                    spacing: 6
                    Repeater {
                        model: barModel.colors
                        delegate: Rectangle {
                            id: swatch
                            required property var modelData
                            width: 28
                            height: 28
                            radius: 4
                            color: modelData.color
                            border.width: Qt.colorEqual(modelData.color, barModel.color) ? 3 : 1
                            border.color: Qt.colorEqual(modelData.color, barModel.color) ? Theme.primary : Theme.surfaces.border
                            MouseArea {
                                id: swatchArea
                                anchors.fill: parent
                                hoverEnabled: true
                                PlainToolTip {
                                    visible: swatchArea.containsMouse
                                    text: swatch.modelData.name
                                }
                                onClicked: {
                                    colorMenu.close()
                                    barModel.chooseColor(swatch.modelData.color)
                                }
                            }
                        }
                    }
                }
            }
        }

        Label {
            objectName: "textStyleHint"
            visible: barModel.showHint
            Layout.maximumWidth: 260
            text: "Klik op de pagina om tekst te typen"
            color: Theme.surfaces.muted
            elide: Text.ElideRight
        }
    }

    // A failed choice: a floating notice for 4 seconds, while the bar shows.
    ToolTip {
        id: failure
        objectName: "textStyleNotice"
        timeout: 4000
        y: bar.height + 4
        function show(line) {
            text = line
            open()
        }
        contentItem: Label {
            text: failure.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.tooltipText
        }
    }
}
