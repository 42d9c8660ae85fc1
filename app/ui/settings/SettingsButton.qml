// The settings button of the home screen and the viewer's toolbar: the
// settings icon with the update badge; pressing it opens the settings.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Folvane

UpdateIndicator {
    id: indicator

    function showSettings() { return opener.showSettings() }

    objectName: "settingsButton"

    ToolButton {
        objectName: "settingsButtonTool"
        ToolTip.visible: hovered
        ToolTip.delay: 450
        ToolTip.text: "Instellingen"
        contentItem: Symbol {
            name: "tune"
            size: 20
            color: Theme.onSurface
        }
        onClicked: indicator.showSettings()
    }

    SettingsOpener {
        id: opener
    }
}
