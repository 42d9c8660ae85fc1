// The viewer: one open document with its toolbar, thumbnail column and page
// canvas. It owns the editing session while it is shown, asks before unsaved
// work would be lost (back, Escape, Ctrl+W and closing the window), and closes
// its document exactly once when it goes, whichever way.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Folvane

Item {
    id: viewer

    required property OpenedDocument document
    required property int ticket
    // A document that starts with unsaved changes (a merge result).
    property bool unsaved: false
    // Layers above each page image, bottom to top (see PageRow).
    property list<Component> pageLayers: [searchHighlightLayer, selectionLayer, readTextLayer, textBoxCatcher,
                                          placementLayer, redactLayer, commentLayer, toolTextLayer]
    signal done(int ticket)
    // A document of its own to show in a new viewer (a merge result).
    signal openRequested(QtObject document)
    // A double click on a page with the read tool, in the page's drawn pixels.
    signal pageDoubleClicked(int page, real x, real y)

    readonly property bool wide: (Window.window ? Window.window.width : width) >= 760
    // The screen on top of the routes, also while it is still fading in.
    readonly property bool onTop: !StackView.view || StackView.view.currentItem === viewer
    readonly property int pageCount: viewerModel.pageCount
    readonly property bool thumbsVisible: wide && viewerModel.showThumbs && pageCount > 1
    readonly property alias viewerState: viewerModel

    objectName: "viewer"

    function toast(message) {
        notice.show(message)
    }

    ViewerState {
        id: viewerModel
        onNotice: text => viewer.toast(text)
    }
    Binding { target: viewerModel; property: "windowWidth"; value: viewer.Window.window ? viewer.Window.window.width : viewer.width }

    // The editing layers of every page: the text selection, the text tool's
    // new boxes and the pending placements.
    Component {
        id: selectionLayer
        SelectionLayer {
            viewer: viewerModel
            onMenuRequested: position => selectionMenu.openAt(position)
            // (its own `viewer` is the ViewerState)
            onDoubleClicked: (x, y) => pageDoubleClicked(page, x, y)
        }
    }
    Component {
        id: textBoxCatcher
        TextBoxCatcher { viewer: viewerModel }
    }
    Component {
        id: placementLayer
        PlacementLayer { session: viewerModel.session }
    }
    SelectionMenu {
        id: selectionMenu
        viewer: viewerModel
    }

    // The image picked for placing.
    FileChooser {
        id: imageDialog
        objectName: "imageDialog"
        property int ticket: 0
        nameFilters: ["Afbeeldingen (*.png *.jpg *.jpeg *.gif *.bmp *.webp)"]
        onAccepted: viewerModel.imagePicker.answerFiles(ticket, [selectedFile])
        onRejected: viewerModel.imagePicker.cancelFiles(ticket)
    }
    Connections {
        target: viewerModel.imagePicker
        function onFilesRequested(ticket, title, extension, multiple) {
            imageDialog.ticket = ticket
            imageDialog.title = title
            imageDialog.openIn(viewerModel.imagePicker.startFolder())
        }
    }

    // The document commands of the toolbar, its menus and the keys.
    property QtObject commands: ViewerCommands {
        flows: viewerModel.flows
        onSettingsRequested: toolbar.showSettings()
    }
    Binding { target: viewerModel.flows.dialogs; property: "context"; value: viewer }
    Binding { target: viewerModel.flows.dialogs; property: "notices"; value: notice }

    // What the keys and the toolbar ask of the viewer.
    QtObject {
        id: actions
        readonly property int currentPage: viewerModel.canvas.currentPage
        readonly property int pageCount: viewerModel.canvas.pageCount
        function zoomIn() { viewerModel.canvas.zoomIn() }
        function zoomOut() { viewerModel.canvas.zoomOut() }
        function fitWidth() { viewerModel.canvas.fitWidth() }
        function setZoom(zoom) { viewerModel.canvas.setZoom(zoom) }
        function leave() { viewerModel.leave(ViewerLeaveGuard.CloseShortcut) }
        function escapeStep() { viewerModel.escape() }
        function undo() { viewerModel.undo() }
        function removeSelected() { if (viewerModel.session) viewerModel.session.removeSelected() }
        function duplicate() { viewerModel.duplicateSelected() }
        function setTool(name) { viewerModel.chooseTool(name) }
        function armSignature(n) { viewerModel.armSignature(n) }
        function goToPage(page) { viewerModel.canvas.goToPage(page) }
        function scrollByPage(direction) { viewerModel.canvas.scrollByPage(direction) }
        function scrollBy(pixels) { viewerModel.canvas.scrollBy(pixels) }
        function toggleThumbs() { viewerModel.toggleThumbs() }
        function openSearch() { viewerModel.openSearch() }
        function findNext(back) { viewerModel.findNext(back) }
        function copy(cut) { if (cut) viewerModel.cut(); else viewerModel.copy() }
        function paste() { viewerModel.paste() }
        function selectAll() { viewerModel.selectAll() }
    }

    // The page layers of the search, text editing, redaction and comments.
    Component {
        id: searchHighlightLayer
        SearchHighlightLayer { search: viewerModel.search }
    }
    Component {
        id: readTextLayer
        ToolTextLayer {
            id: readText
            session: viewerModel.session
            flows: viewerModel.flows
            shown: viewerModel.tool === "read"
            doubleTap: true
            Connections {
                target: viewer
                function onPageDoubleClicked(page, x, y) { if (page === readText.page) readText.editAt(x, y) }
            }
            pageWidthPt: viewerModel.pageWidthPt(page)
            onNotice: text => viewer.toast(text)
        }
    }
    Component {
        id: redactLayer
        RedactLayer {
            session: viewerModel.session
            active: viewerModel.tool === "redact"
            onNotice: text => viewer.toast(text)
        }
    }
    Component {
        id: commentLayer
        CommentLayer {
            session: viewerModel.session
            readTool: viewerModel.tool === "read"
            commentTool: viewerModel.tool === "comment"
            threadsInPanel: viewer.commentsInPanel
            onShowThread: key => viewerModel.flows.showThread(key)
            onNotice: text => viewer.toast(text)
        }
    }
    Component {
        id: toolTextLayer
        ToolTextLayer {
            session: viewerModel.session
            flows: viewerModel.flows
            shown: viewerModel.tool === "text"
            doubleTap: false
            pageWidthPt: viewerModel.pageWidthPt(page)
            onNotice: text => viewer.toast(text)
        }
    }
    // A tapped comment opens its thread in the side panel (a wide window
    // whose document allows the comment tool).
    readonly property bool commentsInPanel: {
        const lock = viewerModel.session ? viewerModel.session.toolLock : 0
        return viewer.wide && viewerModel.toolAllowedForLock("comment")
    }

    // True after the first frame: the start layout is not animated.
    property bool shown: false

    Component.onCompleted: {
        viewerModel.attach(viewer.document, viewer.unsaved)
        viewerModel.guardWindow(viewer.Window.window)
        // The signature library is read once, when the first viewer opens.
        SignatureStore.loadOnce()
    }

    Connections {
        id: firstFrame
        target: viewer.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            viewer.shown = true
            viewerModel.guardWindow(viewer.Window.window)
            viewerModel.firstFrameShown()
        }
    }
    StackView.onRemoved: {
        viewerModel.dispose()
        viewer.done(viewer.ticket)
    }
    Component.onDestruction: viewerModel.dispose()

    Connections {
        target: viewerModel.leaveGuard
        function onDiscardQuestion(message) {
            discard.ask(message)
        }
        function onLeaveRequested(way) {
            if (way !== ViewerLeaveGuard.WindowClose)
                Qt.callLater(viewer.pop)
        }
    }

    function pop() {
        if (viewer.StackView.view && viewer.onTop)
            viewer.StackView.view.pop()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.surfaces.background
    }

    GuardedShortcuts {
        id: body
        anchors.fill: parent
        active: viewer.onTop && !discard.visible

        ViewerShortcuts {
            actions: actions
            commands: viewer.commands
            active: body.active
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            ViewerToolbar {
                id: toolbar
                Layout.fillWidth: true
                title: viewerModel.title
                fileName: viewerModel.documentName
                compact: !viewer.wide
                currentPage: viewerModel.canvas.currentPage
                pageCount: viewer.pageCount
                zoom: viewerModel.canvas.zoom
                thumbsShown: viewer.thumbsVisible
                thumbsAvailable: viewer.wide && viewer.pageCount > 1
                tool: viewerModel.tool
                session: viewerModel.session
                commands: viewer.commands
                searchOpen: viewerModel.searchOpen
                visibleTools: {
                    const lock = viewerModel.session ? viewerModel.session.toolLock : 0
                    const signedIn = KestrowAuth.signedIn
                    return ["read", "sign", "image", "text", "check", "redact", "comment"]
                        .filter(name => viewerModel.toolAllowedForLock(name))
                }
                markKindPicker: Component {
                    MarkKindPicker { session: viewerModel.session }
                }
                lockChip: Component {
                    SignatureLockChip { flows: viewerModel.flows }
                }
                onCloseRequested: viewerModel.leave(ViewerLeaveGuard.Back)
                onThumbsToggled: viewerModel.toggleThumbs()
                onGoToPage: page => viewerModel.canvas.goToPage(page, true)
                onZoomInRequested: viewerModel.canvas.zoomIn()
                onZoomOutRequested: viewerModel.canvas.zoomOut()
                onSetZoomRequested: zoom => viewerModel.canvas.setZoom(zoom)
                onFitWidthRequested: viewerModel.canvas.fitWidth()
                onFitPageRequested: viewerModel.canvas.fitPage()
                onToolRequested: name => actions.setTool(name)
                onSearchRequested: actions.openSearch()
                onRevealRequested: (page, area) => viewerModel.revealArea(page, area)
            }

            // Signed, PDF/A or locked: what closes the document to editing.
            LockBannerSlot {
                Layout.fillWidth: true
                flows: viewerModel.flows
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                Item {
                    id: thumbsSlot
                    Layout.fillHeight: true
                    Layout.preferredWidth: viewer.thumbsVisible && viewerModel.thumbnails ? viewerModel.thumbnails.columnWidth : 0
                    clip: true
                    // Grows and shrinks when toggled; shown at once when the viewer opens.
                    Behavior on Layout.preferredWidth {
                        enabled: viewer.shown
                        NumberAnimation { duration: 260; easing.type: Easing.OutCubic }
                    }

                    Loader {
                        // A new column for every page order.
                        active: thumbsSlot.width > 0 && viewerModel.thumbnails !== null
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        anchors.left: parent.left
                        sourceComponent: ThumbnailSidebar {
                            thumbnails: viewerModel.thumbnails
                            renderer: viewerModel.thumbsRenderer
                            currentPage: viewerModel.canvas.currentPage
                            onPageChosen: page => viewerModel.canvas.goToPage(page, true)
                        }
                    }
                }

                PageCanvas {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    canvas: viewerModel.canvas
                    renderer: viewerModel.pagesRenderer
                    pageLayers: viewer.pageLayers

                    StatusOverlay {
                        anchors.fill: parent
                        viewer: viewerModel
                        compact: !viewer.wide
                    }

                    SearchPanel {
                        id: searchPanel
                        visible: viewerModel.searchOpen
                        search: viewerModel.search
                        compact: !viewer.wide
                        anchors.top: parent.top
                        anchors.topMargin: 10
                        anchors.right: parent.right
                        anchors.rightMargin: viewer.wide ? 18 : 8
                        anchors.left: viewer.wide ? undefined : parent.left
                        anchors.leftMargin: 8
                        onClose: viewerModel.closeSearch()
                        // A hit brought into view comes below the panel.
                        readonly property real coverBottom: y + height
                        onCoverBottomChanged: viewerModel.setSearchCover(coverBottom)
                        Component.onCompleted: viewerModel.setSearchCover(coverBottom)
                    }
                }

                // The comment threads beside the pages while the comment
                // tool is active in a wide window.
                Item {
                    id: commentSlot
                    Layout.fillHeight: true
                    Layout.preferredWidth: viewer.wide && viewerModel.tool === "comment" ? 340 : 0
                    clip: true
                    Behavior on Layout.preferredWidth {
                        enabled: viewer.shown
                        NumberAnimation { duration: 260; easing.type: Easing.OutCubic }
                    }

                    Loader {
                        active: commentSlot.width > 0
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        anchors.right: parent.right
                        sourceComponent: CommentPanel {
                            session: viewerModel.session
                            onReveal: (page, area) => viewerModel.revealArea(page, area)
                            onCloseRequested: viewerModel.chooseTool("read")
                            onNotice: text => viewer.toast(text)
                        }
                    }
                }

                // The signature library beside the pages while signing.
                Loader {
                    objectName: "signPanelSlot"
                    Layout.fillHeight: true
                    active: viewer.wide && viewerModel.tool === "sign"
                    visible: active
                    sourceComponent: SignPanel {
                        session: viewerModel.session
                        notices: notice
                        closable: true
                        onCloseRequested: actions.setTool("sign")
                    }
                }
            }

            MobileToolBar {
                Layout.fillWidth: true
                visible: !viewer.wide
                tool: viewerModel.tool
                visibleTools: toolbar.visibleTools
                onToolChosen: name => actions.setTool(name)
            }
        }

        ViewerNotice {
            id: notice
            wide: viewer.wide
        }
    }

    // The signature library: the model of the digit keys, and the bottom
    // sheet of a narrow window.
    SignPanelLogic {
        keys: true
        padParent: viewer
        session: viewerModel.session
        notices: notice
    }
    SignSheet {
        id: signSheet
        session: viewerModel.session
        notices: notice
        onSheetClosed: viewerModel.signSheetClosed()
    }
    Connections {
        target: viewerModel
        function onSignSheetRequested() {
            signSheet.open()
        }
    }

    // The questions and dialogs of the save, lock and document flows.
    ViewerFlowDialogHost {
        anchors.fill: parent
        flows: viewerModel.flows
        notices: notice
    }
    // Ctrl+F and the other ways of opening the search: the panel takes the
    // query after this frame and focuses its field.
    Connections {
        target: viewerModel
        function onSearchFieldRequested(query) {
            Qt.callLater(() => {
                if (!viewerModel.searchOpen)
                    return
                if (query !== "")
                    searchPanel.setQuery(query)
                searchPanel.focusField()
            })
        }
    }

    Connections {
        target: viewerModel.flows
        function onHideNotice() {
            notice.shown = false
        }
        function onOpenMerged(document) {
            viewer.openRequested(document)
        }
    }

    DiscardDialog {
        id: discard
        parent: Overlay.overlay
        onAnswered: choice => viewerModel.leaveGuard.answerDiscard(choice)
    }
}
