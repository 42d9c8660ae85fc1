// The "Meer" menu: every document command on windows too narrow for the
// command buttons, the update entry and the settings. Its anchor carries the
// update badge.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

UpdateIndicator {
    id: more

    required property QtObject commands
    readonly property alias menu: menu

    BarIconButton {
        id: anchorButton
        objectName: "moreMenuButton"
        symbol: "more_horiz"
        tip: "Meer"
        active: menu.visible
        onTriggered: menu.toggle()
    }

    ToolbarMenu {
        id: menu
        objectName: "moreMenu"
        anchor: anchorButton

        ToolbarMenuItem {
            commands: more.commands
            command: "compare"
            symbol: "compare_arrows"
            text: "PDF’s vergelijken…"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "reorderPages"
            symbol: "swap_horiz"
            text: "Pagina's ordenen"
            keys: "Ctrl+R"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "merge"
            symbol: "merge"
            text: "PDF's samenvoegen"
            keys: "Ctrl+M"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "printDocument"
            onlyWhenPresent: true
            symbol: "print"
            text: "Printen"
            keys: "Ctrl+P"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "properties"
            symbol: "info"
            text: "Documenteigenschappen"
            keys: "Alt+Enter"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "requestSignatures"
            onlyWhenPresent: true
            symbol: "outbox"
            text: "Laten ondertekenen"
            keys: "Ctrl+Shift+E"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "signingStatus"
            onlyWhenPresent: true
            symbol: "outbox"
            text: "Ondertekenverzoeken"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "recognizeText"
            onlyWhenPresent: true
            symbol: "tool_text"
            text: "Tekst herkennen (OCR)…"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "compress"
            onlyWhenPresent: true
            symbol: "fit_page"
            text: "PDF verkleinen…"
        }
        ToolbarMenuItem {
            commands: more.commands
            command: "signWithCertificate"
            onlyWhenPresent: true
            symbol: "certificate"
            text: "Ondertekenen met certificaat…"
        }
        MenuSeparator {}
        UpdateMenuItem {}
        ToolbarMenuItem {
            commands: more.commands
            command: "showSettings"
            symbol: "tune"
            text: "Instellingen"
        }
    }
}
