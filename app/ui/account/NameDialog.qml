// The name dialog: the name shown with the user's comments, asked once when
// there is neither an account nor a stored local name.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Folvane

ThemedDialog {
    id: dialog

    objectName: "nameDialog"
    property NameDialogModel model: null

    title: "Welke naam zet je bij je opmerkingen?"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: field.text = model ? model.initialText : ""
    // The suggestion is selected: typing a name replaces it.
    onOpened: {
        field.forceActiveFocus()
        field.selectAll()
    }
    onClosed: if (model) model.cancel()

    function save() {
        if (!model || !model.canSave(field.text))
            return
        model.save(field.text)
        close()
    }

    ColumnLayout {
        width: 400
        spacing: 0
        Label {
            Layout.preferredWidth: 400
            text: "Anderen zien deze naam bij je opmerkingen en reacties. Je vult hem één keer in."
            wrapMode: Text.Wrap
            font.pixelSize: 13
            lineHeight: 1.4
            color: Theme.surfaces.muted
        }
        TextField {
            id: field
            objectName: "nameField"
            Layout.topMargin: 14
            Layout.fillWidth: true
            placeholderText: "Je naam"
            font.capitalization: Font.Capitalize
            inputMethodHints: Qt.ImhNoPredictiveText
            onAccepted: dialog.save()
        }
    }

    footer: DialogButtonBox {
        background: null
        Button {
            text: "Annuleren"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        FilledButton {
            objectName: "nameSave"
            text: "Opslaan"
            enabled: dialog.model !== null && dialog.model.canSave(field.text)
            onClicked: dialog.save()
        }
        onRejected: dialog.close()
    }
}
