// The symbols of the lock banners, chip and dialogs, on a 24 × 24 grid.
import QtQuick
import Folvane

Item {
    id: symbol

    property string name
    property real size: 20
    property color color: "black"

    readonly property var paths: ({
        "info": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M11 10v7h2v-7z M11 7v2h2V7z",
        "lock": "M12 2a5 5 0 0 1 5 5v3h1a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2h1V7a5 5 0 0 1 5-5z M12 4a3 3 0 0 0-3 3v3h6V7a3 3 0 0 0-3-3z",
        "lock_open": "M12 2a5 5 0 0 1 5 5h-2a3 3 0 0 0-6 0v3h9a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2h1V7a5 5 0 0 1 5-5z",
        "draw": "M3 17.2V21h3.8L17.8 10l-3.8-3.8z M20.7 7.04a1 1 0 0 0 0-1.41l-2.33-2.34a1 1 0 0 0-1.41 0l-1.83 1.83l3.75 3.75z",
        "edit": "M3 17.2V21h3.8L17.8 10l-3.8-3.8z M20.7 7.04a1 1 0 0 0 0-1.41l-2.33-2.34a1 1 0 0 0-1.41 0l-1.83 1.83l3.75 3.75z",
        "verified_user": "M12 1L3 5v6c0 5.55 3.84 10.74 9 12c5.16-1.26 9-6.45 9-12V5z M10 17l-4-4l1.41-1.41L10 14.17l6.59-6.59L18 9z",
        "gpp_bad": "M12 1L3 5v6c0 5.55 3.84 10.74 9 12c5.16-1.26 9-6.45 9-12V5z M15.5 14.09l-1.41 1.41L12 13.42L9.91 15.5L8.5 14.09L10.59 12L8.5 9.91L9.91 8.5L12 10.59l2.09-2.09l1.41 1.41L13.42 12z",
        "gpp_maybe": "M12 1L3 5v6c0 5.55 3.84 10.74 9 12c5.16-1.26 9-6.45 9-12V5z M11 16h2v2h-2z M12 6a3 3 0 0 1 3 3c0 2-2 2.25-2 4h-2c0-2.75 2-2.5 2-4a1 1 0 0 0-2 0H9a3 3 0 0 1 3-3z",
        "undo": "M12.5 8c-2.65 0-5.05 1-6.9 2.6L2 7v9h9l-3.62-3.62A7.95 7.95 0 0 1 12.5 10.5c3.54 0 6.55 2.31 7.6 5.5l2.37-.78C21.08 11.03 17.15 8 12.5 8z",
        "warning": "M1 21h22L12 2z M11 16v2h2v-2z M11 10v4h2v-4z"
    })

    implicitWidth: size
    implicitHeight: size

    PaintedPath {
        x: (symbol.width - symbol.size) / 2
        y: (symbol.height - symbol.size) / 2
        width: symbol.size
        height: symbol.size
        path: symbol.paths[symbol.name] || ""
        color: symbol.color
    }
}
