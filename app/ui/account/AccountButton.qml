// The account button of the home screen and the viewer toolbar. Signed out:
// "Aanmelden" (compact: an account icon), which opens the sign-in dialog.
// Signed in: a round avatar with the initials; its menu shows the name, the
// e-mail address, what the account may do right now, and "Afmelden".
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

Item {
    id: account

    property bool compact: false

    implicitWidth: KestrowAuth.signedIn ? avatar.implicitWidth
                                        : (compact ? icon.implicitWidth : full.implicitWidth)
    implicitHeight: 44

    ToolButton {
        id: icon
        objectName: "accountSignInIcon"
        visible: !KestrowAuth.signedIn && account.compact
        anchors.verticalCenter: parent.verticalCenter
        contentItem: Symbol {
            name: "person"
            size: 20
            color: Theme.onSurface
        }
        ToolTip.visible: hovered
        ToolTip.text: "Aanmelden met Kestrow"
        onClicked: AccountGate.signInFrom(account)
    }

    Button {
        id: full
        objectName: "accountSignInButton"
        visible: !KestrowAuth.signedIn && !account.compact
        anchors.verticalCenter: parent.verticalCenter
        flat: true
        font.capitalization: Font.MixedCase
        contentItem: Row {
            spacing: 8
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "login"
                size: 18
                color: Theme.onSurface
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: "Aanmelden"
            }
        }
        background: Rectangle {
            implicitHeight: 36
            radius: 18
            color: full.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent"
            border.color: Theme.surfaces.border
        }
        onClicked: AccountGate.signInFrom(account)
    }

    ToolButton {
        id: avatar
        objectName: "accountAvatar"
        visible: KestrowAuth.signedIn
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 44
        contentItem: Item {
            Rectangle {
                anchors.centerIn: parent
                width: 30
                height: 30
                radius: 15
                color: "#1F9E7A"
                Label {
                    objectName: "accountInitials"
                    anchors.centerIn: parent
                    text: AccountGate.initials(KestrowAuth.displayName)
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                    font.bold: true
                }
            }
        }
        // The name comes from the sign-in's claims: shown as plain text.
        ToolTip {
            id: avatarTip
            objectName: "accountToolTip"
            visible: avatar.hovered
            text: "Aangemeld als " + KestrowAuth.displayName
            contentItem: Label {
                text: avatarTip.text
                textFormat: Text.PlainText
                color: avatarTip.Material.toolTextColor
            }
        }
        onClicked: {
            const menu = account.menu()
            menu.rows = AccountGate.permissionRows()
            menu.open()
        }
    }

    // The menu is built when it first opens, not with the screen.
    property Menu builtMenu: null
    function menu() {
        if (!account.builtMenu)
            account.builtMenu = menuComponent.createObject(avatar)
        return account.builtMenu
    }

    Component {
        id: menuComponent

        Menu {
            id: menu
            objectName: "accountMenu"
            property var rows: []
            y: avatar.height
            x: avatar.width - width
            width: 280
            Material.theme: Theme.dark ? Material.Dark : Material.Light
            Material.background: Theme.surfaces.panel
            Material.foreground: Theme.onSurface
            font.family: Theme.fontFamily

            MenuItem {
                enabled: false
                height: header.implicitHeight + 20
                contentItem: ColumnLayout {
                    id: header
                    spacing: 0
                    Label {
                        text: KestrowAuth.displayName
                        textFormat: Text.PlainText
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Label {
                        text: KestrowAuth.email
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.surfaces.muted
                    }
                    Item { implicitHeight: 8 }
                    Repeater {
                        model: menu.rows
                        delegate: RowLayout {
                            required property var modelData
                            spacing: 6
                            Symbol {
                                name: modelData.granted ? "check" : "close"
                                size: 15
                                color: modelData.granted ? "#1F9E7A" : Theme.surfaces.muted
                            }
                            Label {
                                text: modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: 13
                                color: Theme.onSurface
                            }
                        }
                    }
                }
            }
            MenuSeparator {}
            MenuItem {
                objectName: "accountSignOut"
                property string value: "out"
                contentItem: Row {
                    spacing: 10
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "logout"
                        size: 18
                        color: Theme.onSurface
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Afmelden"
                    }
                }
                onTriggered: AccountGate.signOut()
            }
        }
    }
}
