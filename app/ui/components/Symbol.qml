// A small filled symbol drawn from a path on a 24 × 24 grid.
import QtQuick
import QtQuick.Shapes

Item {
    id: symbol

    property string name
    property real size: 24
    property color color: "black"

    readonly property var paths: ({
        "document": "M6 2h8l6 6v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2z M13 3.5V9h5.5z",
        "folder": "M3 6a2 2 0 0 1 2-2h5l2 2h7a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z",
        "close": "M6.4 5L12 10.6L17.6 5L19 6.4L13.4 12L19 17.6L17.6 19L12 13.4L6.4 19L5 17.6L10.6 12L5 6.4z",
        "update": "M21 10.12h-6.78l2.74-2.82c-2.73-2.7-7.15-2.8-9.88-.1c-2.73 2.71-2.73 7.08 0 9.79s7.15 2.71 9.88 0C18.32 15.65 19 14.08 19 12.1h2c0 1.98-.88 4.55-2.64 6.29c-3.51 3.48-9.21 3.48-12.72 0c-3.5-3.47-3.53-9.11-.02-12.58s9.14-3.47 12.65 0L21 3z M12.5 8v4.25l3.5 2.08l-.72 1.21L11 13V8z",
        "system_update": "M17 1H7C5.9 1 5 1.9 5 3v18c0 1.1.9 2 2 2h10c1.1 0 2-.9 2-2V3c0-1.1-.9-2-2-2z M7 5h10v14H7z M11 8h2v5h3l-4 4l-4-4h3z",
        "tune": "M3 5h10v2H3z M17 5h4v2h-4z M13 3h2v6h-2z M3 11h4v2H3z M11 11h10v2H11z M7 9h2v6H7z M3 17h6v2H3z M13 17h8v2h-8z M9 15h2v6H9z",
        "person": "M12 4a4 4 0 1 1 0 8a4 4 0 1 1 0-8z M4 20c0-3.5 3.6-6 8-6s8 2.5 8 6v1H4z",
        "lock": "M7 10V7a5 5 0 0 1 10 0v3h1a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2z M9 10h6V7a3 3 0 0 0-6 0z M12 14a2 2 0 1 1 0 4a2 2 0 1 1 0-4z",
        "fingerprint": "M12 3a9 9 0 0 1 9 9h-2a7 7 0 0 0-14 0H3a9 9 0 0 1 9-9z M12 7a5 5 0 0 1 5 5v3h-2v-3a3 3 0 0 0-6 0v6H7v-6a5 5 0 0 1 5-5z M11 11h2v10h-2z",
        "pen": "M3 17.25V21h3.75L17.8 9.94l-3.75-3.75z M20.7 7.04a1 1 0 0 0 0-1.41l-2.34-2.34a1 1 0 0 0-1.41 0l-1.83 1.83l3.75 3.75z",
        "image": "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M5 5v11l4-4l3 3l4-5l3 4V5z M8.5 6.5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z",
        "add_photo": "M19 2h2v3h3v2h-3v3h-2V7h-3V5h3z M4 6h9v2H4v12h12v-8h2v8a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2z M6 17l3-4l2 2.5l3-4l3 5.5z",
        "delete": "M6 7h12l-1 14H7z M9 3h6l1 2h4v2H4V5h4z",
        "block": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M12 4a8 8 0 0 0-6.3 12.9L16.9 5.7A8 8 0 0 0 12 4z M18.3 7.1L7.1 18.3A8 8 0 0 0 18.3 7.1z",
        "login": "M11 7L9.6 8.4l2.6 2.6H2v2h10.2l-2.6 2.6L11 17l5-5z M20 19h-8v2h8a2 2 0 0 0 2-2V5a2 2 0 0 0-2-2h-8v2h8z",
        "logout": "M17 7l-1.4 1.4l2.6 2.6H8v2h10.2l-2.6 2.6L17 17l5-5z M4 5h8V3H4a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h8v-2H4z",
        "check": "M9 16.2L4.8 12l-1.4 1.4L9 19L21 7l-1.4-1.4z",
        "back": "M20 11H7.8l5.6-5.6L12 4l-8 8l8 8l1.4-1.4L7.8 13H20z",
        "arrow_up": "M11 20V7.8l-5.6 5.6L4 12l8-8l8 8l-1.4 1.4L13 7.8V20z",
        "arrow_down": "M13 4v12.2l5.6-5.6L20 12l-8 8l-8-8l1.4-1.4l5.6 5.6V4z",
        "side_panel": "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M5 5v14h4V5z M11 5v14h8V5z",
        "minus": "M5 11h14v2H5z",
        "plus": "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z",
        "certificate": "M4 3h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2h-4v-2h4V5H4v10h4v2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M6 7h12v2H6z M6 11h6v2H6z M15 12a3 3 0 1 1 0 6a3 3 0 1 1 0-6z M13 18.5l2 1l2-1V23l-2-1l-2 1z",
        "check": "M9 16.2L4.8 12l-1.4 1.4L9 19L21 7l-1.4-1.4z"
    })

    implicitWidth: size
    implicitHeight: size

    Shape {
        x: (symbol.width - symbol.size) / 2
        y: (symbol.height - symbol.size) / 2
        width: 24
        height: 24
        scale: symbol.size / 24
        transformOrigin: Item.TopLeft
        ShapePath {
            fillColor: symbol.color
            strokeColor: "transparent"
            fillRule: ShapePath.OddEvenFill
            PathSvg { path: symbol.paths[symbol.name] || "" }
        }
    }
}
