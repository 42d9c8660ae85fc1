// The viewer's document commands for the toolbar, its menus and the keys,
// from the viewer's flows. A command whose dialog is still to come in the
// program is marked as standing in: shown disabled, its key inert.
import QtQuick
import Folvane

QtObject {
    id: commands

    required property QtObject flows
    signal settingsRequested()

    readonly property bool saveOffered: true
    readonly property bool saveAsOffered: true
    readonly property bool compareOffered: flows.canCompare
    readonly property bool printDocumentOffered: flows.canPrint
    readonly property bool reorderPagesOffered: flows.canReorderPages
    readonly property bool mergeOffered: flows.canMerge
    readonly property bool propertiesOffered: flows.canShowProperties
    readonly property bool requestSignaturesOffered: flows.canRequestSignatures
    readonly property bool signingStatusOffered: flows.canShowSigningStatus
    readonly property bool recognizeTextOffered: flows.canRecognizeText
    readonly property bool compressOffered: flows.canCompress
    readonly property bool signWithCertificateOffered: flows.canSignWithCertificate
    readonly property bool showSettingsOffered: true

    // Dialogs still to come (page order, merging, properties, compression):
    // present but disabled until they are there. Sending for signing is
    // there: its entry and menu go with what the account may do.
    readonly property bool reorderPagesStandin: !flows.canReorderPages
    readonly property bool mergeStandin: !flows.canMerge
    readonly property bool propertiesStandin: !flows.canShowProperties
    readonly property bool compressStandin: !flows.canCompress
    readonly property bool requestSignaturesStandin: false

    function save() { flows.save() }
    function saveAs() { flows.saveAs() }
    function compare() { flows.compare() }
    function printDocument() { flows.print() }
    function reorderPages() { flows.reorderPages() }
    function merge() { flows.merge() }
    function properties() { flows.properties() }
    function requestSignatures() { flows.requestSignatures() }
    function signingStatus() { flows.signingStatus() }
    function recognizeText() { flows.recognizeText() }
    function compress() { flows.compress() }
    function signWithCertificate() { flows.signWithCertificate() }
    function unlockSigned() { flows.unlock(false) }
    function showSettings() { commands.settingsRequested() }
}
