// The viewer's document commands for the toolbar, its menus and the keys,
// from the viewer's flows: each is offered while the viewer can run it.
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
