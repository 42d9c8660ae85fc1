// Stands in for the viewer's document commands until they are part of the
// program: each is shown but disabled, and its key does nothing. Only what
// exists already works: the overview of signing requests and the settings.
import QtQuick
import Folvane

QtObject {
    id: commands

    // The screen the dialogs open over, and its notices (show(text)).
    required property Item screen
    required property QtObject notices
    signal settingsRequested()

    readonly property bool saveStandin: true
    readonly property bool saveAsStandin: true
    readonly property bool compareStandin: true
    readonly property bool reorderPagesStandin: true
    readonly property bool mergeStandin: true
    readonly property bool printDocumentStandin: true
    readonly property bool propertiesStandin: true
    readonly property bool requestSignaturesStandin: true
    readonly property bool recognizeTextStandin: true
    readonly property bool compressStandin: true
    readonly property bool signWithCertificateStandin: true
    readonly property bool unlockSignedStandin: true

    // The account may send for signing.
    readonly property bool signingStatusOffered: KestrowAuth.signedIn && KestrowAuth.can(1)
    readonly property bool showSettingsOffered: true

    function signingStatus() {
        EnvelopesDialog.open(commands.screen, commands.notices)
    }
    function showSettings() {
        commands.settingsRequested()
    }
}
