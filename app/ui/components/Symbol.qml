// A small filled symbol drawn from a path on a 24 × 24 grid.
import QtQuick
import Folvane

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
        "search": "M9.5 3a6.5 6.5 0 0 1 5.2 10.4l5.6 5.6l-1.4 1.4l-5.6-5.6A6.5 6.5 0 1 1 9.5 3z M9.5 5a4.5 4.5 0 1 0 0 9a4.5 4.5 0 1 0 0-9z",
        "whole_word": "M2 17h20v2H2z M4.5 5h2l3 10h-2l-.7-2.5H5.2L4.5 15h-2z M5.7 10.5h1.6l-.8-3z M12 5h3.5a2.5 2.5 0 0 1 1.6 4.4A2.7 2.7 0 0 1 16 15h-4z M14 7v2.5h1.5a1.25 1.25 0 0 0 0-2.5z M14 11.5V13h2a.75.75 0 0 0 0-1.5z",
        "expand_less": "M12 8l6 6l-1.4 1.4l-4.6-4.6l-4.6 4.6L6 14z",
        "expand_more": "M12 16l-6-6l1.4-1.4l4.6 4.6l4.6-4.6L18 10z",
        "warning": "M12 2L1 21h22z M11 9h2v6h-2z M11 17h2v2h-2z",
        "tune": "M3 5h10v2H3z M17 5h4v2h-4z M13 3h2v6h-2z M3 11h4v2H3z M11 11h10v2H11z M7 9h2v6H7z M3 17h6v2H3z M13 17h8v2h-8z M9 15h2v6H9z",
        "person": "M12 4a4 4 0 1 1 0 8a4 4 0 1 1 0-8z M4 20c0-3.5 3.6-6 8-6s8 2.5 8 6v1H4z",
        "comment": "M4 3h16a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2H8l-4 4V5a2 2 0 0 1 2-2z M7 8h10v2H7z M7 12h7v2H7z",
        "delete": "M9 3h6l1 1h4v2H4V4h4z M6 7h12l-1 13a2 2 0 0 1-2 2H9a2 2 0 0 1-2-2z",
        "edit": "M3 17.2V21h3.8L17.8 9.9l-3.8-3.8z M20.7 7a1 1 0 0 0 0-1.4l-2.3-2.3a1 1 0 0 0-1.4 0l-1.8 1.8l3.8 3.8z",
        "send": "M2 21l21-9L2 3v7l15 2l-15 2z",
        "sweep": "M15 3l-1.4 1.4l4 4L19 7z M12.6 5.8L3 15.4V21h5.6l9.6-9.6z M5 17l2 2h-2z",
        "short_text": "M4 7h10v2H4z M4 11h16v2H4z M4 15h7v2H4z",
        "calendar": "M7 2h2v2h6V2h2v2h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2z M5 9v11h14V9z M7 11h4v4H7z",
        "badge": "M4 5h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V7a2 2 0 0 1 2-2z M4 7v10h16V7z M9 9a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M6 16c0-1.7 1.3-2.5 3-2.5s3 .8 3 2.5z M14 10h4v1.5h-4z M14 13h4v1.5h-4z",
        "group": "M8 5a3 3 0 1 1 0 6a3 3 0 1 1 0-6z M16.5 6a2.5 2.5 0 1 1 0 5a2.5 2.5 0 1 1 0-5z M1 19c0-3 3-5 7-5s7 2 7 5z M16 19c0-1.8-.7-3.3-1.9-4.4c.8-.3 1.6-.4 2.4-.4c3.6 0 6.5 1.7 6.5 4.8z",
        "place": "M12 2a7 7 0 0 1 7 7c0 5-7 13-7 13S5 14 5 9a7 7 0 0 1 7-7z M12 6.5a2.5 2.5 0 1 0 0 5a2.5 2.5 0 1 0 0-5z",
        "person_add": "M10 4a4 4 0 1 1 0 8a4 4 0 1 1 0-8z M2 20c0-3.5 3.6-6 8-6s8 2.5 8 6z M19 8h2v3h3v2h-3v3h-2v-3h-3v-2h3z",
        "lock": "M7 10V7a5 5 0 0 1 10 0v3h1a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2z M9 10h6V7a3 3 0 0 0-6 0z M12 14a2 2 0 1 1 0 4a2 2 0 1 1 0-4z",
        "fingerprint": "M12 3a9 9 0 0 1 9 9h-2a7 7 0 0 0-14 0H3a9 9 0 0 1 9-9z M12 7a5 5 0 0 1 5 5v3h-2v-3a3 3 0 0 0-6 0v6H7v-6a5 5 0 0 1 5-5z M11 11h2v10h-2z",
        "pen": "M3 17.25V21h3.75L17.8 9.94l-3.75-3.75z M20.7 7.04a1 1 0 0 0 0-1.41l-2.34-2.34a1 1 0 0 0-1.41 0l-1.83 1.83l3.75 3.75z",
        "image": "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M5 5v11l4-4l3 3l4-5l3 4V5z M8.5 6.5a1.5 1.5 0 1 1 0 3a1.5 1.5 0 1 1 0-3z",
        "add_photo": "M19 2h2v3h3v2h-3v3h-2V7h-3V5h3z M4 6h9v2H4v12h12v-8h2v8a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2z M6 17l3-4l2 2.5l3-4l3 5.5z",
        "block": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M12 4a8 8 0 0 0-6.3 12.9L16.9 5.7A8 8 0 0 0 12 4z M18.3 7.1L7.1 18.3A8 8 0 0 0 18.3 7.1z",
        "login": "M11 7L9.6 8.4l2.6 2.6H2v2h10.2l-2.6 2.6L11 17l5-5z M20 19h-8v2h8a2 2 0 0 0 2-2V5a2 2 0 0 0-2-2h-8v2h8z",
        "logout": "M17 7l-1.4 1.4l2.6 2.6H8v2h10.2l-2.6 2.6L17 17l5-5z M4 5h8V3H4a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h8v-2H4z",
        "check": "M9 16.2L4.8 12l-1.4 1.4L9 19L21 7l-1.4-1.4z",
        "back": "M20 11H7.8l5.6-5.6L12 4l-8 8l8 8l1.4-1.4L7.8 13H20z",
        "arrow_back": "M20 11H7.8l5.6-5.6L12 4l-8 8l8 8l1.4-1.4L7.8 13H20z",
        "arrow_forward": "M4 11h12.2l-5.6-5.6L12 4l8 8l-8 8l-1.4-1.4l5.6-5.6H4z",
        "drag_indicator": "M9 4a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M15 4a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M9 10a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M15 10a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M9 16a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M15 16a2 2 0 1 1 0 4a2 2 0 1 1 0-4z",
        "merge": "M17 20.4L18.4 19L15 15.6L13.6 17z M7.5 8H11v5.6L5.6 19L7 20.4l6-6V8h3.5L12 3.5z",
        "add_file": "M6 2h8l6 6v12a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2z M13 3.5V9h5.5z M11 11v3H8v2h3v3h2v-3h3v-2h-3v-3z",
        "check_circle": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M10.6 16.2l7.1-7.1l-1.4-1.4l-5.7 5.7l-2.8-2.8l-1.4 1.4z",
        "circle_outline": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M12 4a8 8 0 1 0 0 16a8 8 0 1 0 0-16z",
        "arrow_up": "M11 20V7.8l-5.6 5.6L4 12l8-8l8 8l-1.4 1.4L13 7.8V20z",
        "arrow_down": "M13 4v12.2l5.6-5.6L20 12l-8 8l-8-8l1.4-1.4l5.6 5.6V4z",
        "side_panel": "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M5 5v14h4V5z M11 5v14h8V5z",
        "minus": "M5 11h14v2H5z",
        "plus": "M11 5h2v6h6v2h-6v6h-2v-6H5v-2h6z",
        "more_horiz": "M6 10a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M12 10a2 2 0 1 1 0 4a2 2 0 1 1 0-4z M18 10a2 2 0 1 1 0 4a2 2 0 1 1 0-4z",
        "compare_arrows": "M9 14H2v2h7v3l4-4l-4-4z M15 13v-3h7V8h-7V5l-4 4z",
        "swap_horiz": "M6.99 11L3 15l3.99 4v-3H14v-2H6.99z M21 9l-3.99-4v3H10v2h7.01v3z",
        "print": "M19 8H5c-1.66 0-3 1.34-3 3v6h4v4h12v-4h4v-6c0-1.66-1.34-3-3-3z M16 19H8v-5h8z M19 12a1 1 0 1 1 0-2a1 1 0 1 1 0 2z M18 3H6v4h12z",
        "info": "M12 2a10 10 0 1 1 0 20a10 10 0 1 1 0-20z M12 4a8 8 0 1 0 0 16a8 8 0 1 0 0-16z M11 7h2v2h-2z M11 11h2v6h-2z",
        "toolbox": "M20 8h-3V6c0-1.1-.9-2-2-2H9c-1.1 0-2 .9-2 2v2H4c-1.1 0-2 .9-2 2v4h4v-2h2v2h8v-2h2v2h4v-4c0-1.1-.9-2-2-2z M15 8H9V6h6z M18 17h-2v-1H8v1H6v-1H2v4h20v-4h-4z",
        "outbox": "M19 3H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2V5a2 2 0 0 0-2-2z M19 15h-4a3 3 0 0 1-6 0H5V5h14z M8 11h2v3h4v-3h2l-4-4z",
        "save": "M17 3H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2V7z M12 19a3 3 0 1 1 0-6a3 3 0 1 1 0 6z M15 9H5V5h10z",
        "drop_down": "M7 10l5 5l5-5z",
        "zoom_in": "M15.5 14h-.79l-.28-.27A6.47 6.47 0 0 0 16 9.5A6.5 6.5 0 1 0 9.5 16c1.61 0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19z M9.5 14a4.5 4.5 0 1 1 0-9a4.5 4.5 0 1 1 0 9z M10 7H9v2H7v1h2v2h1v-2h2V9h-2z",
        "fit_width": "M3 5h2v14H3z M19 5h2v14h-2z M7 11h10v2H7z M9 9l-3 3l3 3z M15 9l3 3l-3 3z",
        "fit_page": "M7 3h10a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H7a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M7 5v14h10V5z",
        "tool_read": "M7 2l12 11.2l-5.8.5l3.3 7.3l-2.2 1l-3.2-7.4L7 19z",
        "tool_sign": "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75z M20.71 7.04a1 1 0 0 0 0-1.41l-2.34-2.34a1 1 0 0 0-1.41 0l-1.83 1.83l3.75 3.75z",
        "tool_image": "M21 19V5a2 2 0 0 0-2-2H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2z M8.5 13.5l2.5 3l3.5-4.5l4.5 6H5z",
        "tool_text": "M5 4v3h5.5v12h3V7H19V4z",
        "tool_check": "M19 3H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2V5a2 2 0 0 0-2-2z M10 17l-5-5l1.4-1.4l3.6 3.6l7.6-7.6L19 8z",
        "tool_redact": "M3 5h18v5H3z M3 14h18v5H3z M5 11.5h14v1H5z",
        "tool_comment": "M20 2H4a2 2 0 0 0-2 2v18l4-4h14a2 2 0 0 0 2-2V4a2 2 0 0 0-2-2z M6 9h12v2H6z M6 12h9v2H6z M6 6h12v2H6z",
        "mark_cross": "M6.4 5L12 10.6L17.6 5L19 6.4L13.4 12L19 17.6L17.6 19L12 13.4L6.4 19L5 17.6L10.6 12L5 6.4z",
        "mark_box": "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M5 5v14h14V5z",
        "mark_field": "M3 6h18a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z M4 8v8h16V8z M6 10h1.5v4H6z",
        "certificate": "M4 3h16a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2h-4v-2h4V5H4v10h4v2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M6 7h12v2H6z M6 11h6v2H6z M15 12a3 3 0 1 1 0 6a3 3 0 1 1 0-6z M13 18.5l2 1l2-1V23l-2-1l-2 1z",
        // The editing tools' marks and the placement controls.
        "cross": "M6.4 5L12 10.6L17.6 5L19 6.4L13.4 12L19 17.6L17.6 19L12 13.4L6.4 19L5 17.6L10.6 12L5 6.4z",
        "box": "M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z M5 5v14h14V5z",
        "field": "M3 7h18a1 1 0 0 1 1 1v8a1 1 0 0 1-1 1H3a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1z M4 9v6h16V9z M6 10h2v4H6z",
        "copy": "M16 1H4a2 2 0 0 0-2 2v14h2V3h12z M19 5H8a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h11a2 2 0 0 0 2-2V7a2 2 0 0 0-2-2z M8 7v14h11V7z",
        "bold": "M15.6 10.8c1-.7 1.6-1.8 1.6-2.8c0-2.3-1.7-4-4-4H7v14h7c2.1 0 3.8-1.7 3.8-3.8c0-1.5-.9-2.8-2.2-3.4z M10 6.5h3a1.5 1.5 0 0 1 0 3h-3z M13.5 15.5H10v-3h3.5a1.5 1.5 0 0 1 0 3z",
        "italic": "M10 4v3h2.2l-3.4 8H6v3h8v-3h-2.2l3.4-8H18V4z",
        "underline": "M12 17a6 6 0 0 0 6-6V3h-2.5v8a3.5 3.5 0 0 1-7 0V3H6v8a6 6 0 0 0 6 6z M5 19v2h14v-2z",
        "text_smaller": "M3 17h2.5l1-3h5l1 3H15L10.3 5H7.7z M7.2 12L9 7l1.8 5z M16 9h6v2h-6z",
        "text_larger": "M3 17h2.5l1-3h5l1 3H15L10.3 5H7.7z M7.2 12L9 7l1.8 5z M18 6h2v3h3v2h-3v3h-2v-3h-3V9h3z",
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
