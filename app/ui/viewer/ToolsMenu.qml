// The tools menu of the full-width toolbar: text recognition, compression
// and signing with a certificate. With none of them present it takes no
// room and shows nothing.
import QtQuick
import QtQuick.Controls
import Folvane

Item {
    id: tools

    required property QtObject commands

    function shows(name) {
        return !!tools.commands && tools.commands[name + "Offered"] === true
    }
    readonly property bool any: shows("recognizeText") || shows("compress") || shows("signWithCertificate")
    readonly property alias menu: menu

    visible: any
    implicitWidth: any ? anchorButton.implicitWidth : 0
    implicitHeight: anchorButton.implicitHeight

    BarIconButton {
        id: anchorButton
        objectName: "toolsMenuButton"
        symbol: "toolbox"
        tip: "Gereedschap: tekst herkennen, verkleinen, ondertekenen met certificaat"
        active: menu.visible
        onTriggered: menu.toggle()
    }

    ToolbarMenu {
        id: menu
        objectName: "toolsMenu"
        anchor: anchorButton

        ToolbarMenuItem {
            commands: tools.commands
            command: "recognizeText"
            onlyWhenPresent: true
            symbol: "tool_text"
            text: "Tekst herkennen (OCR)…"
        }
        ToolbarMenuItem {
            commands: tools.commands
            command: "compress"
            onlyWhenPresent: true
            symbol: "fit_page"
            text: "PDF verkleinen…"
        }
        ToolbarMenuItem {
            commands: tools.commands
            command: "signWithCertificate"
            onlyWhenPresent: true
            symbol: "certificate"
            text: "Ondertekenen met certificaat…"
        }
    }
}
