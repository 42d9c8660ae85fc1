// Shows the questions of the viewer's flows (ViewerFlows.dialogs) and hands
// the answers back: the lock and seal questions, the save dialog, the
// redaction confirmation, and the certificate and comparison dialogs. Placed
// once in the viewer.
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Folvane

Item {
    id: host

    required property var flows  // a ViewerFlows
    // The viewer's notice bar (for the dialogs that report there).
    property var notices: null
    // The item the comparison fills.
    property Item fullArea: Window.window ? Window.window.contentItem : host

    LockColors { id: colors }

    Binding {
        target: host.flows ? host.flows.dialogs : null
        property: "context"
        value: host
    }
    Binding {
        target: host.flows ? host.flows.dialogs : null
        property: "notices"
        value: host.notices
    }

    Connections {
        target: host.flows ? host.flows.dialogs : null
        function onQuestion(ticket, kind, args) {
            host.show(ticket, kind, args)
        }
    }

    function answerLater(ticket) {
        return function(value) { host.flows.dialogs.answer(ticket, value) }
    }

    function question(ticket, properties) {
        const dialog = questionDialog.createObject(Overlay.overlay, properties)
        dialog.answered.connect(answerLater(ticket))
        dialog.open()
        return dialog
    }

    function show(ticket, kind, args) {
        if (kind === "signature") {
            const dialog = signatureDialog.createObject(Overlay.overlay,
                { texts: host.flows.signatureDialogTexts(args.editing) })
            dialog.answered.connect(answerLater(ticket))
            dialog.open()
        } else if (kind === "pdfa") {
            question(ticket, {
                objectName: "pdfaDialog",
                title: "PDF/A-bestand bewerken?",
                symbol: "info",
                tone: colors.infoColor,
                message: args.text,
                choices: [{ text: "Annuleren", value: undefined },
                          { text: "Bewerken inschakelen", value: true, highlighted: true }]
            })
        } else if (kind === "overwriteSigned") {
            question(ticket, {
                objectName: "overwriteSignedDialog",
                title: "Ondertekend origineel overschrijven?",
                symbol: "warning",
                tone: colors.removedColor,
                message: args.name + " is digitaal ondertekend. Sla je het hier op, dan is de handtekening weg: "
                         + "ook het bestand op schijf is daarna niet meer ondertekend.\n\nSla je een kopie op, "
                         + "dan blijft het ondertekende origineel zoals het was.",
                choices: [{ text: "Annuleren", value: undefined },
                          { text: "Toch overschrijven", value: "overwrite" },
                          { text: "Kopie opslaan", value: "copy", highlighted: true }]
            })
        } else if (kind === "changedElsewhere") {
            question(ticket, {
                objectName: "changedElsewhereDialog",
                title: "Het bestand is intussen door een ander programma gewijzigd.",
                symbol: "warning",
                tone: colors.removedColor,
                message: args.name + " is op schijf niet meer wat je opende. Overschrijf je het, dan gaat wat het "
                         + "andere programma schreef verloren.\n\nSla je een kopie op, dan blijven beide bewaard.",
                choices: [{ text: "Annuleren", value: undefined },
                          { text: "Toch overschrijven", value: "overwrite" },
                          { text: "Opslaan als kopie…", value: "copy", highlighted: true }]
            })
        } else if (kind === "seal") {
            let text = "Je hebt een handtekening gezet. Vergrendel je het document, dan verzegelt de Kestrow-server "
                + "het met een digitale handtekening en tijdstempel, en wordt het versleuteld opgeslagen. Daarna kan "
                + "niemand het meer wijzigen: geen tekst, opmerkingen, pagina's of handtekeningen. Lezen en printen "
                + "blijft mogelijk, en een wijziging achteraf is altijd aantoonbaar.\n\nDit kun je niet ongedaan maken."
            if (args.signOnly)
                text += "\n\nVergrendel je nog niet, dan kan alleen nog iemand anders tekenen."
            question(ticket, {
                objectName: "sealDialog",
                title: "Ondertekend document vergrendelen?",
                symbol: "lock",
                tone: Theme.onSurface,
                message: text,
                choices: [{ text: "Annuleren", value: undefined },
                          { text: "Nog niet vergrendelen", value: false },
                          { text: "Vergrendelen en opslaan", value: true, highlighted: true }]
            })
        } else if (kind === "sealFailed") {
            question(ticket, {
                objectName: "sealFailedDialog",
                title: "Verzegelen lukte niet",
                symbol: "gpp_maybe",
                tone: colors.removedColor,
                message: args.message + "\n\nJe kunt het document wel vergrendelen zonder zegel. Gewone PDF-lezers "
                         + "laten het dan niet meer bewerken, maar met een ontsleutelprogramma kan iemand het slot "
                         + "eraf halen en het ongemerkt wijzigen. Met het zegel van de server is zo'n wijziging "
                         + "aantoonbaar.",
                choices: [{ text: "Annuleren", value: undefined },
                          { text: "Vergrendelen zonder zegel", value: true, highlighted: true }]
            })
        } else if (kind === "saveLocation") {
            saveDialog.ticket = ticket
            saveDialog.title = args.title
            saveDialog.currentFolder = args.folder
            saveDialog.selectedFile = args.folder + "/" + encodeURIComponent(args.name)
            saveDialog.reason = args.reason === undefined ? "" : args.reason
            saveDialog.open()
        } else if (kind === "certificate") {
            const dialog = certificateDialog.createObject(Overlay.overlay)
            dialog.chosen.connect(function() { host.flows.dialogs.answer(ticket, dialog.model); Qt.callLater(dialog.destroy) })
            dialog.dismissed.connect(function() { host.flows.dialogs.dismiss(ticket); Qt.callLater(dialog.destroy) })
            dialog.show()
        } else if (kind === "compare") {
            const dialog = compareDialog.createObject(host.fullArea, { session: host.flows.viewerSession })
            dialog.finished.connect(function() { host.flows.dialogs.answer(ticket, true) })
            dialog.open()
        } else {
            host.flows.dialogs.dismiss(ticket)
        }
    }

    Component {
        id: questionDialog
        FlowQuestionDialog {}
    }
    Component {
        id: signatureDialog
        SignatureDialog {}
    }
    Component {
        id: certificateDialog
        CertificateSignDialog {}
    }
    Component {
        id: compareDialog
        CompareDialog {}
    }

    // The confirmation before pending redaction marks are saved.
    RedactSaveDialog {
        parent: Overlay.overlay
        question: host.flows ? host.flows.dialogs.redactSave : null
    }

    FileChooser {
        id: saveDialog
        property int ticket: 0
        objectName: "flowSaveDialog"
        fileMode: FileDialog.SaveFile
        onAccepted: host.flows.dialogs.answer(ticket, { file: selectedFile, folder: currentFolder,
                                                        agreed: agreedFile })
        onRejected: host.flows.dialogs.dismiss(ticket)
    }
}
