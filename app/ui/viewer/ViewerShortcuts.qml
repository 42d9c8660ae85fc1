// The viewer's key table, in one list and in the order of registration. Each
// key fires only with exactly its modifiers, held keys repeat, and the
// guarded-shortcut rule leaves plain keys and text-editing combinations to a
// focused text field. A document command that the viewer does not offer
// (Ctrl+P without printing) binds no key, so the key does nothing and
// reaches a text field.
//
// `actions` is the viewer: zoomIn, zoomOut, fitWidth, setZoom(zoom), leave,
// escapeStep, undo, removeSelected, duplicate, setTool(name), armSignature(n),
// goToPage(page), currentPage, pageCount, scrollByPage(direction),
// scrollBy(pixels), toggleThumbs, openSearch, findNext(back), copy(cut),
// paste, selectAll. `commands` holds the document commands (see
// ViewerToolbar).
import QtQuick
import Folvane

Item {
    id: keys

    required property QtObject actions
    property QtObject commands: null
    property bool active: true

    // Whether the document command `name` is offered now.
    function live(name) {
        return !!keys.commands && keys.commands[name + "Offered"] === true
    }
    function command(name) {
        if (keys.live(name))
            keys.commands[name]()
    }

    readonly property var table: {
        const a = keys.actions
        return [
            { keys: ["Ctrl+=", "Ctrl++"], run: () => a.zoomIn() },
            { keys: ["Ctrl+-"], run: () => a.zoomOut() },
            { keys: ["Ctrl+0"], run: () => a.fitWidth() },
            { keys: ["Ctrl+1"], run: () => a.setZoom(1.0) },
            { keys: ["Ctrl+W"], run: () => a.leave() },
            { keys: ["Esc"], run: () => a.escapeStep() },
            { keys: ["Ctrl+S"], command: "save" },
            { keys: ["Ctrl+Shift+S"], command: "saveAs" },
            { keys: ["Ctrl+Z"], run: () => a.undo() },
            { keys: ["Del", "Backspace"], run: () => a.removeSelected() },
            { keys: ["Ctrl+D"], run: () => a.duplicate() },
            { keys: ["S"], run: () => a.setTool("sign") },
            { keys: ["I"], run: () => a.setTool("image") },
            { keys: ["V"], run: () => a.setTool("read") },
            { keys: ["T"], run: () => a.setTool("text") },
            { keys: ["K"], run: () => a.setTool("check") },
            { keys: ["Z"], run: () => a.setTool("redact") },
            { keys: ["O"], run: () => a.setTool("comment") },
            { keys: ["Ctrl+P"], command: "printDocument" },
            { keys: ["Ctrl+M"], command: "merge" },
            { keys: ["Ctrl+R"], command: "reorderPages" },
            { keys: ["Alt+Return", "Alt+Enter"], command: "properties" },
            { keys: ["Ctrl+Shift+E"], command: "requestSignatures" },
            { keys: ["1"], run: () => a.armSignature(1) },
            { keys: ["2"], run: () => a.armSignature(2) },
            { keys: ["3"], run: () => a.armSignature(3) },
            { keys: ["4"], run: () => a.armSignature(4) },
            { keys: ["5"], run: () => a.armSignature(5) },
            { keys: ["6"], run: () => a.armSignature(6) },
            { keys: ["7"], run: () => a.armSignature(7) },
            { keys: ["8"], run: () => a.armSignature(8) },
            { keys: ["9"], run: () => a.armSignature(9) },
            // The keypad digits arm nothing: bound here to nothing, they are
            // not retried as the main row's digits.
            { keys: ["Num+1", "Num+2", "Num+3", "Num+4", "Num+5", "Num+6", "Num+7", "Num+8", "Num+9"],
              run: () => {} },
            { keys: ["Home"], run: () => a.goToPage(0) },
            { keys: ["End"], run: () => a.goToPage(a.pageCount - 1) },
            { keys: ["PgDown", "Space"], run: () => a.scrollByPage(1) },
            { keys: ["PgUp", "Shift+Space"], run: () => a.scrollByPage(-1) },
            { keys: ["Down"], run: () => a.scrollBy(80) },
            { keys: ["Up"], run: () => a.scrollBy(-80) },
            { keys: ["Right"], run: () => a.goToPage(a.currentPage + 1) },
            { keys: ["Left"], run: () => a.goToPage(a.currentPage - 1) },
            { keys: ["Ctrl+B"], run: () => a.toggleThumbs() },
            { keys: ["Ctrl+F"], run: () => a.openSearch() },
            { keys: ["F3"], run: () => a.findNext(false) },
            { keys: ["Shift+F3"], run: () => a.findNext(true) },
            { keys: ["Ctrl+G"], run: () => a.findNext(false) },
            { keys: ["Ctrl+Shift+G"], run: () => a.findNext(true) },
            { keys: ["Ctrl+C", "Ctrl+Ins"], run: () => a.copy(false) },
            { keys: ["Ctrl+X"], run: () => a.copy(true) },
            { keys: ["Ctrl+V", "Shift+Ins"], run: () => a.paste() },
            { keys: ["Ctrl+A"], run: () => a.selectAll() }
        ]
    }

    // One shortcut per key of each row.
    readonly property var bindings: {
        const out = []
        keys.table.forEach((row, index) => row.keys.forEach(sequence => out.push({ sequence: sequence, row: index })))
        return out
    }

    Instantiator {
        model: keys.bindings
        delegate: GuardedShortcut {
            required property var modelData
            readonly property var row: keys.table[modelData.row]
            sequence: modelData.sequence
            active: keys.active && (row.command === undefined || keys.live(row.command))
            onActivated: row.command === undefined ? row.run() : keys.command(row.command)
        }
    }
}
