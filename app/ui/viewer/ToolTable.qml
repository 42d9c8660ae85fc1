// The viewer's tools as the toolbar shows them: label, compact label, key
// letter and icon, in toolbar order; and the hint of the tool row.
import QtQuick

QtObject {
    readonly property var tools: [
        { name: "read", label: "Lezen", compact: "Lezen", key: "V", symbol: "tool_read" },
        { name: "sign", label: "Ondertekenen", compact: "Tekenen", key: "S", symbol: "tool_sign" },
        { name: "image", label: "Afbeelding", compact: "Beeld", key: "I", symbol: "tool_image" },
        { name: "text", label: "Tekst", compact: "Tekst", key: "T", symbol: "tool_text" },
        { name: "check", label: "Aanvinken", compact: "Vinkje", key: "K", symbol: "tool_check" },
        { name: "redact", label: "Zwart maken", compact: "Zwart", key: "Z", symbol: "tool_redact" },
        { name: "comment", label: "Opmerking", compact: "Notitie", key: "O", symbol: "tool_comment" }
    ]
    // Mark kinds in the session's order: check, cross, box, field.
    readonly property var markNouns: ["vinkje", "kruis", "selectievakje", "invoerveld"]

    // The tools of `names` (visible for the document's lock), in toolbar order.
    function visible(names) {
        return tools.filter(t => names.indexOf(t.name) >= 0)
    }

    function hintFor(tool, markKind) {
        switch (tool) {
        case "read":
            return "Sleep over tekst om te selecteren en te kopiëren (Ctrl+C) · Ctrl+F om te zoeken"
        case "sign":
            return "Kies een handtekening en klik op de pagina om hem te plaatsen"
        case "image":
            return "Klik op de pagina om de afbeelding te plaatsen"
        case "check":
            if (markKind === 2)
                return "Klik om een selectievakje te zetten (invulbaar in elke PDF-lezer), of op een vakje om het aan of uit te vinken · Esc om te stoppen"
            if (markKind === 3)
                return "Klik om een invoerveld te zetten (invulbaar in elke PDF-lezer) · sleep het hoekje om de maat te wijzigen · Esc om te stoppen"
            return "Klik om een " + markNouns[markKind === 1 ? 1 : 0] + " te zetten, nog eens om het weg te halen · Esc om te stoppen"
        default:
            return ""
        }
    }
}
