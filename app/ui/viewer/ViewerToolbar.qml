// The bar at the top of the viewer. Wide: the document row (closing,
// thumbnails, title and state, search, pages, zoom, commands, saving,
// account) above the tool row (one button per tool, sign-in, and the hint
// area that becomes the tool's own bar). Narrow: one compact row; the tools
// then sit in MobileToolBar at the bottom of the viewer. The bar keeps no
// state: it shows the viewer and its session and calls the viewer back.
//
// `commands` holds the document commands: for each name (save, saveAs,
// compare, reorderPages, merge, printDocument, properties, requestSignatures,
// signingStatus, recognizeText, compress, signWithCertificate, unlockSigned,
// showSettings) a method of that name and `<name>Offered` (the viewer offers
// it now).
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Rectangle {
    id: bar

    required property string title
    property string fileName: ""
    required property bool compact
    required property int currentPage
    required property int pageCount
    required property real zoom
    required property bool thumbsShown
    required property bool thumbsAvailable
    property string tool: "read"
    property var visibleTools: ["read", "sign", "image", "text", "check", "redact", "comment"]
    property QtObject session: null
    property QtObject commands: null
    property bool searchOpen: false
    // The pill of a signed document's lock, shown after the title.
    property Component lockChip: null
    // The mark-kind picker of the check tool, shown before its hint.
    property Component markKindPicker: null
    property real windowWidth: Window.window ? Window.window.width : width
    signal closeRequested()
    signal thumbsToggled()
    signal goToPage(int page)
    signal zoomInRequested()
    signal zoomOutRequested()
    signal setZoomRequested(real zoom)
    signal fitWidthRequested()
    signal fitPageRequested()
    signal toolRequested(string tool)
    signal searchRequested()
    // A place of a page the view should show (page fractions).
    signal revealRequested(int page, rect area)

    // The document row measures its own width.
    readonly property real rowWidth: documentRow.width
    readonly property bool medium: rowWidth >= 880
    readonly property bool full: rowWidth >= 1180
    readonly property bool dirty: !!bar.session && bar.session.dirty
    readonly property int markKind: bar.session ? bar.session.markKind : 0
    readonly property bool textStyleTarget: !!bar.session && bar.session.hasTextStyleTarget === true

    function offered(name) {
        return !!bar.commands && bar.commands[name + "Offered"] === true
    }
    function showSettings() {
        settings.showSettings()
    }
    function run(name) {
        if (bar.offered(name))
            bar.commands[name]()
    }

    objectName: "viewerToolbar"
    implicitHeight: compact ? 56 : 48 + 44
    color: Theme.surfaces.panel

    ToolTable { id: table }

    // --- wide: the document row
    Item {
        id: documentRowBox
        visible: !bar.compact
        width: parent.width
        height: 48

        RowLayout {
            id: documentRow
            objectName: "documentRow"
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 10
            spacing: 2

            BarIconButton {
                objectName: "closeViewer"
                symbol: "back"
                tip: "Sluiten (Esc)"
                onTriggered: bar.closeRequested()
            }
            BarIconButton {
                objectName: "thumbsToggle"
                visible: bar.thumbsAvailable
                symbol: "side_panel"
                active: bar.thumbsShown
                tip: bar.thumbsShown ? "Miniaturen verbergen (Ctrl+B)" : "Miniaturen tonen (Ctrl+B)"
                onTriggered: bar.thumbsToggled()
            }
            PdfMark {
                objectName: "toolbarMark"
                visible: bar.medium
                Layout.leftMargin: 6
                Layout.rightMargin: 4
                size: 18
                ink: Theme.onSurface
            }
            Item {
                visible: !bar.medium
                implicitWidth: 6
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 8
                TitleLabel {
                    Layout.fillWidth: true
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    font.pixelSize: 14
                }
                Loader {
                    objectName: "lockChipSlot"
                    active: bar.lockChip !== null
                    sourceComponent: bar.lockChip
                    onLoaded: if (item.hasOwnProperty("compact")) item.compact = Qt.binding(() => !bar.medium)
                }
                Label {
                    objectName: "unsavedNote"
                    visible: bar.full && bar.dirty
                    text: "• niet opgeslagen"
                    font.pixelSize: 12
                    color: Theme.surfaces.muted
                }
                Item { Layout.fillWidth: true }
            }

            BarIconButton {
                objectName: "searchButton"
                symbol: "search"
                tip: "Zoeken (Ctrl+F)"
                active: bar.searchOpen
                onTriggered: bar.searchRequested()
            }
            BarDivider {}
            PageNavigator {
                currentPage: bar.currentPage
                pageCount: bar.pageCount
                onGoToPage: page => bar.goToPage(page)
            }
            BarDivider {}
            ZoomControl {
                zoom: bar.zoom
                steps: bar.medium
                onZoomIn: bar.zoomInRequested()
                onZoomOut: bar.zoomOutRequested()
                onSetZoom: zoom => bar.setZoomRequested(zoom)
                onFitWidth: bar.fitWidthRequested()
                onFitPage: bar.fitPageRequested()
            }
            BarDivider {}

            CommandButton {
                objectName: "compareButton"
                visible: bar.full
                command: "compare"
                symbol: "compare_arrows"
                tip: "PDF’s vergelijken"
            }
            CommandButton {
                objectName: "reorderButton"
                visible: bar.full
                command: "reorderPages"
                symbol: "swap_horiz"
                tip: "Pagina's ordenen (Ctrl+R)"
            }
            CommandButton {
                objectName: "mergeButton"
                visible: bar.full
                command: "merge"
                symbol: "merge"
                tip: "PDF's samenvoegen (Ctrl+M)"
            }
            CommandButton {
                objectName: "printButton"
                visible: bar.full && bar.offered("printDocument")
                command: "printDocument"
                symbol: "print"
                tip: "Printen (Ctrl+P)"
            }
            CommandButton {
                objectName: "propertiesButton"
                visible: bar.full
                command: "properties"
                symbol: "info"
                tip: "Documenteigenschappen (Alt+Enter)"
            }
            ToolsMenu {
                objectName: "toolsMenuAnchor"
                visible: bar.full && any
                commands: bar.commands
            }
            SigningMenu {
                objectName: "signingMenuAnchor"
                visible: bar.full && bar.offered("requestSignatures")
                commands: bar.commands
            }
            MoreMenu {
                objectName: "moreMenuAnchor"
                visible: !bar.full
                commands: bar.commands
            }
            SaveButton {
                Layout.leftMargin: 6
                session: bar.session
                commands: bar.commands
            }
            SettingsButton {
                id: settings
                objectName: "settingsButton"
                visible: bar.full
            }
            AccountButton {
                compact: true
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.surfaces.border
        }
    }

    // --- wide: the tool row
    Item {
        visible: !bar.compact
        y: 48
        width: parent.width
        height: 44

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 10
            spacing: 2

            Repeater {
                model: table.visible(bar.visibleTools)
                ViewerToolButton {
                    required property var modelData
                    tool: modelData
                    current: bar.tool === modelData.name
                    onChosen: name => bar.toolRequested(name)
                }
            }

            Item { visible: !KestrowAuth.signedIn; implicitWidth: 6 }
            Button {
                id: signInText
                objectName: "toolRowSignIn"
                visible: !KestrowAuth.signedIn && bar.windowWidth >= 1100
                flat: true
                focusPolicy: Qt.NoFocus
                font.capitalization: Font.MixedCase
                implicitHeight: 36
                contentItem: Row {
                    spacing: 6
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "login"
                        size: 18
                        color: Theme.onSurface
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Aanmelden"
                        color: Theme.onSurface
                    }
                }
                onClicked: AccountGate.signInFrom(signInText)
                PlainToolTip {
                    visible: signInText.hovered
                    text: "Meld je aan met je Kestrow-account voor handtekeningen en opmerkingen"
                }
            }
            BarIconButton {
                id: signInIcon
                objectName: "toolRowSignInIcon"
                visible: !KestrowAuth.signedIn && bar.windowWidth < 1100
                symbol: "login"
                tip: "Aanmelden met Kestrow (voor handtekeningen en opmerkingen)"
                onTriggered: AccountGate.signInFrom(signInIcon)
            }

            BarDivider {}

            Item {
                id: hintArea
                objectName: "hintArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true

                // The first rule that applies: the text style bar, the
                // redaction bar,
                // the mark-kind picker with the hint, or the hint alone.
                // A text box selected or typed in brings the style bar
                // under any tool.
                readonly property string rule: bar.tool === "text" || bar.textStyleTarget ? "text"
                                             : bar.tool === "redact" ? "redact"
                                             : bar.tool === "check" ? "check" : "hint"
                // The bars work on the viewer's editing session itself.
                readonly property bool editSession: bar.session instanceof EditSession

                // Rule 1: the text style bar; rule 2: the redaction bar.
                Loader {
                    objectName: "textStyleBarSlot"
                    anchors.verticalCenter: parent.verticalCenter
                    active: hintArea.rule === "text" && hintArea.editSession
                    visible: active
                    sourceComponent: TextStyleBar { session: bar.session }
                }
                Loader {
                    objectName: "redactBarSlot"
                    anchors.verticalCenter: parent.verticalCenter
                    active: hintArea.rule === "redact" && hintArea.editSession
                    visible: active
                    sourceComponent: RedactBar {
                        session: bar.session
                        onReveal: (page, area) => bar.revealRequested(page, area)
                    }
                }

                RowLayout {
                    anchors.fill: parent
                    spacing: 8
                    opacity: hintArea.rule === "check" || hintArea.rule === "hint" ? 1 : 0
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 160 } }

                    Loader {
                        objectName: "markKindPickerSlot"
                        active: hintArea.rule === "check" && bar.markKindPicker !== null
                        visible: active
                        sourceComponent: bar.markKindPicker
                    }
                    Label {
                        objectName: "toolHint"
                        Layout.fillWidth: true
                        text: table.hintFor(bar.tool, bar.markKind)
                        font.pointSize: 12.5 * 0.75  // 12.5 pixels
                        color: Theme.surfaces.muted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.surfaces.border
        }
    }

    // --- narrow: the compact row
    Item {
        visible: bar.compact
        anchors.fill: parent

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 6
            anchors.rightMargin: 8
            spacing: 2

            BarIconButton {
                objectName: "closeViewerCompact"
                symbol: "back"
                tip: "Sluiten"
                onTriggered: bar.closeRequested()
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 6
                spacing: 0
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6
                    TitleLabel {
                        Layout.fillWidth: true
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        font.pixelSize: 15
                    }
                    Loader {
                        active: bar.compact && bar.lockChip !== null
                        sourceComponent: bar.lockChip
                        onLoaded: if (item.hasOwnProperty("compact")) item.compact = true
                    }
                    Item { Layout.fillWidth: true }
                }
                Label {
                    objectName: "compactPageLine"
                    text: "Pagina " + (bar.currentPage + 1) + " van " + bar.pageCount
                    font.pixelSize: 12
                    color: Theme.surfaces.muted
                }
            }
            BarIconButton {
                objectName: "searchButtonCompact"
                symbol: "search"
                tip: "Zoeken"
                onTriggered: bar.searchRequested()
            }
            ZoomMenu {
                objectName: "compactZoomMenu"
                onSetZoom: zoom => bar.setZoomRequested(zoom)
                onFitWidth: bar.fitWidthRequested()
                onFitPage: bar.fitPageRequested()
                Symbol {
                    width: 34
                    height: 32
                    name: "zoom_in"
                    size: 19
                    color: Theme.onSurface
                }
            }
            MoreMenu {
                objectName: "moreMenuAnchorCompact"
                commands: bar.commands
            }
            SaveButton {
                Layout.leftMargin: 4
                compact: true
                session: bar.session
                commands: bar.commands
            }
            AccountButton {
                compact: true
            }
        }

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.surfaces.border
        }
    }

    // A document command on the full-width row: greyed and inert unless offered.
    component CommandButton: BarIconButton {
        property string command
        offered: bar.offered(command)
        onTriggered: bar.run(command)
    }

    // The title: one line, elided; its tooltip names the file, and both are
    // shown exactly as written.
    component TitleLabel: Label {
        id: titleLabel
        objectName: "documentTitle"
        text: bar.title
        textFormat: Text.PlainText
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
        HoverHandler { id: titleHover }
        PlainToolTip {
            objectName: "titleToolTip"
            visible: titleHover.hovered
            text: bar.fileName === "" || bar.title === bar.fileName ? bar.title : bar.title + "\n" + bar.fileName
        }
    }
}
