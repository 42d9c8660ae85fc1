// The viewer's keys for moving through the document, zooming, the thumbnail
// column and leaving. Each fires only by the guarded-shortcut rule: a plain
// key is left to a focused text field.
import QtQuick
import Folvane

Item {
    id: keys

    required property ViewerState viewer
    property bool active: true

    readonly property PageCanvasModel canvas: viewer.canvas

    GuardedShortcut { sequence: "Ctrl+="; active: keys.active; onActivated: keys.canvas.zoomIn() }
    GuardedShortcut { sequence: "Ctrl++"; active: keys.active; onActivated: keys.canvas.zoomIn() }
    GuardedShortcut { sequence: "Ctrl+-"; active: keys.active; onActivated: keys.canvas.zoomOut() }
    GuardedShortcut { sequence: "Ctrl+0"; active: keys.active; onActivated: keys.canvas.fitWidth() }
    GuardedShortcut { sequence: "Ctrl+1"; active: keys.active; onActivated: keys.canvas.setZoom(1.0) }
    GuardedShortcut {
        sequence: "Ctrl+W"
        active: keys.active
        onActivated: keys.viewer.leave(ViewerLeaveGuard.CloseShortcut)
    }
    GuardedShortcut { sequence: "Esc"; active: keys.active; onActivated: keys.viewer.escape() }
    GuardedShortcut { sequence: "Home"; active: keys.active; onActivated: keys.canvas.goToPage(0) }
    GuardedShortcut {
        sequence: "End"
        active: keys.active
        onActivated: keys.canvas.goToPage(keys.canvas.pageCount - 1)
    }
    GuardedShortcut { sequence: "PgDown"; active: keys.active; autoRepeat: true; onActivated: keys.canvas.scrollByPage(1) }
    GuardedShortcut { sequence: "Space"; active: keys.active; autoRepeat: true; onActivated: keys.canvas.scrollByPage(1) }
    GuardedShortcut { sequence: "PgUp"; active: keys.active; autoRepeat: true; onActivated: keys.canvas.scrollByPage(-1) }
    GuardedShortcut {
        sequence: "Shift+Space"
        active: keys.active
        autoRepeat: true
        onActivated: keys.canvas.scrollByPage(-1)
    }
    GuardedShortcut { sequence: "Down"; active: keys.active; autoRepeat: true; onActivated: keys.canvas.scrollBy(80) }
    GuardedShortcut { sequence: "Up"; active: keys.active; autoRepeat: true; onActivated: keys.canvas.scrollBy(-80) }
    GuardedShortcut {
        sequence: "Right"
        active: keys.active
        autoRepeat: true
        onActivated: keys.canvas.goToPage(keys.canvas.currentPage + 1)
    }
    GuardedShortcut {
        sequence: "Left"
        active: keys.active
        autoRepeat: true
        onActivated: keys.canvas.goToPage(keys.canvas.currentPage - 1)
    }
    GuardedShortcut { sequence: "Ctrl+B"; active: keys.active; onActivated: keys.viewer.toggleThumbs() }
}
