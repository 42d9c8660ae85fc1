// The icons of the envelopes dialog, drawn like the other symbols.
import QtQuick
import Folvane

Item {
    id: icon

    property string name
    property real size: 22
    property color color: "black"

    readonly property var paths: ({
        "refresh": "M17.65 6.35A7.96 7.96 0 0 0 12 4a8 8 0 1 0 7.74 10h-2.08A6 6 0 1 1 12 6c1.66 0 3.14.69 4.22 1.78L13 11h7V4z",
        "chevron": "M10 6L8.59 7.41L13.17 12l-4.58 4.59L10 18l6-6z",
        "done": "M23 12l-2.44-2.78l.34-3.68l-3.61-.82l-1.89-3.18L12 3L8.6 1.54L6.71 4.72l-3.61.81l.34 3.68L1 12l2.44 2.78l-.34 3.69l3.61.82l1.89 3.18L12 21l3.4 1.46l1.89-3.18l3.61-.82l-.34-3.68z M10 17l-4-4l1.41-1.41L10 14.17l6.59-6.59L18 9z",
        "blocked": "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20z M4 12c0-4.42 3.58-8 8-8c1.85 0 3.55.63 4.9 1.69L5.69 16.9A7.9 7.9 0 0 1 4 12z M12 20c-1.85 0-3.55-.63-4.9-1.69L18.31 7.1A7.9 7.9 0 0 1 20 12c0 4.42-3.58 8-8 8z",
        "clock": "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20z M12 4a8 8 0 1 1 0 16a8 8 0 1 1 0-16z M11 7h1.5v5.25l4.5 2.67l-.75 1.23L11 13z",
        "copy": "M4 4h16a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z M20 8l-8 5l-8-5V6l8 5l8-5z",
        "signed": "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20z M10 17l-5-5l1.41-1.41L10 14.17l7.59-7.59L19 8z",
        "error": "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20z M11 7h2v6h-2z M11 15h2v2h-2z",
        "waiting": "M6 2v6l4 4l-4 4v6h12v-6l-4-4l4-4V2z M16 16.5V20H8v-3.5l4-4z M8 7.5V4h8v3.5l-4 4z",
        "open": "M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20z M12 4a8 8 0 1 1 0 16a8 8 0 1 1 0-16z",
        "bell": "M12 22a2 2 0 0 0 2-2h-4a2 2 0 0 0 2 2z M18 16v-5c0-3.07-1.64-5.64-4.5-6.32V4a1.5 1.5 0 0 0-3 0v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1z",
        "download": "M5 20h14v-2H5z M19 9h-4V3H9v6H5l7 7z",
        "back": "M20 11H7.8l5.6-5.6L12 4l-8 8l8 8l1.4-1.4L7.8 13H20z",
        "close": "M6.4 5L12 10.6L17.6 5L19 6.4L13.4 12L19 17.6L17.6 19L12 13.4L6.4 19L5 17.6L10.6 12L5 6.4z"
    })

    implicitWidth: size
    implicitHeight: size

    PaintedPath {
        x: (icon.width - icon.size) / 2
        y: (icon.height - icon.size) / 2
        width: icon.size
        height: icon.size
        path: icon.paths[icon.name] || ""
        color: icon.color
    }
}
